// The support chat against a local TLS WebSocket peer, the access token read
// from the real keyring: the handshake, join and snapshot, acknowledged, late
// and refused messages, the connection ending during a send, a missing
// session, malformed frames, the time limits, the end of the chat, and the
// screen's model and failure texts.
#include "common/log_capture.h"
#include "common/private_keyring.h"
#include "common/qt_printers.h"
#include "common/run_sync.h"
#include "common/test_chat_server.h"
#include "common/wait_until.h"
#include "test_https_server.h"

#include "backend/backend_api.h"
#include "settings/appearance_settings.h"
#include "support/chat/support_chat.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/support_texts.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

const QString kToken = QStringLiteral("chat-token-7f3a");

QByteArray snapshotOf(const QJsonArray &messages)
{
    return QJsonDocument(QJsonObject{{"type", "snapshot"}, {"success", true}, {"messages", messages}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject message(const char *id, const char *author, const char *body)
{
    return QJsonObject{{"message_id", id}, {"author_type", author}, {"body", body}};
}

QStringList bodies(const SupportChatController &chat)
{
    QStringList list;
    for (const SupportChatMessage &m : chat.messages())
        list << QString::fromStdString(m.body());
    return list;
}

class SupportChat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestHttpsServer::trustTestCaByDefault(); }

    void SetUp() override
    {
        keyring = privateKeyring();
        clearSessionEntries(*keyring);
        runSync(keyring->write(QStringLiteral("grpc_access_token"), kToken));
    }
    void TearDown() override { clearSessionEntries(*keyring); }

    std::unique_ptr<SupportChatController> makeChat(SupportChatTimings timings = {})
    {
        return std::make_unique<SupportChatController>(
            SupportChatOptions{api.get(), server.url(), timings, [this] { return ++micros; }});
    }

    std::shared_ptr<KeychainSecureStorage> keyring;
    TestChatServer server;
    std::unique_ptr<BackendApi> api = std::make_unique<BackendApi>();
    qint64 micros = 1'700'000'000'000'000;
};

} // namespace

TEST_F(SupportChat, JoinCarriesTheBearerTokenAndShowsTheSnapshotAsSent)
{
    LogCapture log;
    // Kept as sent: entries without an id are left out, a repeated id is not merged away.
    server.onJoin = {snapshotOf({message("m1", "support", "Hello"), QJsonObject{{"body", "no id"}},
                                 QJsonObject{{"messageId", "m2"}, {"authorType", "user"}, {"body", "Hi"}},
                                 message("m1", "support", "Hello again")})};
    auto chat = makeChat();
    int notifications = 0;
    QObject::connect(chat.get(), &SupportChatController::changed, [&] { ++notifications; });
    runSync(chat->join());

    EXPECT_EQ(server.authorizations(), QList<QByteArray>{"Bearer " + kToken.toUtf8()});
    EXPECT_EQ(server.receivedTexts(), QStringList{QString::fromUtf8(chatJoinFrame())});
    EXPECT_EQ(bodies(*chat), (QStringList{"Hello", "Hi", "Hello again"}));
    EXPECT_FALSE(chat->errorText());
    EXPECT_FALSE(chat->isJoining());
    EXPECT_GE(notifications, 3);
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(kToken)) << line.toStdString();

    // A snapshot whose list is not an array empties the conversation.
    server.push(R"({"type":"snapshot","messages":{}})");
    ASSERT_TRUE(waitUntil([&] { return chat->messages().isEmpty(); }));
}

TEST_F(SupportChat, AcknowledgedLateAndRefusedMessages)
{
    server.onJoin = {snapshotOf({message("m1", "support", "Hello")})};
    QList<QJsonObject> silent;
    bool answer = true;
    server.onMessage = [&](const QJsonObject &frame) -> QList<QByteArray> {
        if (!answer) {
            silent << frame;
            return {};
        }
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m-%1").arg(server.received().size()))};
    };
    SupportChatTimings timings;
    timings.acknowledgement = 1s;
    auto chat = makeChat(timings);
    runSync(chat->join());

    // An acknowledgement that carries the message appends it.
    EXPECT_TRUE(runSync(chat->send(QStringLiteral("  My VPN drops  "), QStringLiteral("ru"))));
    EXPECT_EQ(bodies(*chat), (QStringList{"Hello", "My VPN drops"}));
    const QJsonObject sent = server.received().last();
    EXPECT_EQ(sent.value("body"), "My VPN drops");
    EXPECT_EQ(sent.value("locale"), "ru");
    EXPECT_TRUE(sent.value("client_message_id").toString().startsWith("app-"));

    // Blank bodies are not sent.
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("   "), QStringLiteral("en"))));
    EXPECT_EQ(server.received().size(), 2);

    // No acknowledgement in time: false; the late one still merges and clears the error.
    answer = false;
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("Anyone?"), QStringLiteral("en"))));
    EXPECT_EQ(chat->errorText(), QStringLiteral("support chat did not acknowledge the message"));
    ASSERT_EQ(silent.size(), 1);
    server.push(TestChatServer::acknowledgement(silent.first(), QStringLiteral(" m1 ")));
    // Same id after trimming: replaced in place.
    ASSERT_TRUE(waitUntil([&] { return !chat->errorText(); }));
    EXPECT_EQ(bodies(*chat), (QStringList{"Anyone?", "My VPN drops"}));

    // A refusal names its send: false at once, with its error code as the text.
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {QJsonDocument(QJsonObject{{"type", "message"},
                                          {"success", "false"},
                                          {"error_code", "rate_limited"},
                                          {"client_message_id", frame.value("client_message_id")}})
                    .toJson(QJsonDocument::Compact)};
    };
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("again"), QStringLiteral("en"))));
    EXPECT_EQ(chat->errorText(), QStringLiteral("rate_limited"));
}

// A message that arrived live is found again by its id: a later frame for it
// changes it in place, so it never shows twice.
TEST_F(SupportChat, ALaterFrameUpdatesALiveMessageInPlace)
{
    const auto live = [](const QJsonObject &message) {
        return QJsonDocument(QJsonObject{{"type", "message"}, {"success", true}, {"support_message", message}})
            .toJson(QJsonDocument::Compact);
    };
    server.onJoin = {snapshotOf({message("m1", "support", "Hello")})};
    auto chat = makeChat();
    runSync(chat->join());
    server.push(live(message("m2", "support", "How can we help?")));
    ASSERT_TRUE(waitUntil([&] { return chat->messages().size() == 2; }));
    server.push(live(message("m2", "support", "How can we help today?")));
    server.push(live(message("m3", "user", "Thanks")));
    ASSERT_TRUE(waitUntil([&] { return bodies(*chat).contains("Thanks"); }));
    EXPECT_EQ(bodies(*chat), (QStringList{"Hello", "How can we help today?", "Thanks"}));
}

TEST_F(SupportChat, ServerCloseDuringASendEndsItAtOnceAndTheNextSendReopensWithoutJoin)
{
    server.onMessage = [&](const QJsonObject &) -> QList<QByteArray> {
        server.closeAll();
        return {};
    };
    auto chat = makeChat();
    // A 15 s limit: only the end of the connection can make this return.
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("first"), QStringLiteral("en"))));
    EXPECT_FALSE(chat->errorText());
    ASSERT_TRUE(waitUntil([&] { return !chat->hasSocket(); }));

    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m9"))};
    };
    EXPECT_TRUE(runSync(chat->send(QStringLiteral("second"), QStringLiteral("en"))));
    EXPECT_EQ(server.connections(), 2);
    for (const QJsonObject &frame : server.received())
        EXPECT_NE(frame.value("type"), "join");
}

TEST_F(SupportChat, WithoutASessionNothingConnects)
{
    clearSessionEntries(*keyring);
    auto chat = makeChat();
    runSync(chat->join());
    EXPECT_EQ(chat->errorText(), QStringLiteral("Bad state: support chat requires an active session"));
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("hello"), QStringLiteral("en"))));
    EXPECT_EQ(chat->errorText(), QStringLiteral("Bad state: support chat requires an active session"));
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(SupportChat, MalformedFramesAreErrorsAndOthersAreIgnored)
{
    server.onJoin = {snapshotOf({message("m1", "support", "Hello")})};
    auto chat = makeChat();
    runSync(chat->join());

    server.pushBinary(QByteArray("\xff\xfe{}", 4));
    ASSERT_TRUE(waitUntil([&] { return chat->errorText().has_value(); }));
    EXPECT_TRUE(chat->errorText()->startsWith("FormatException")) << chat->errorText()->toStdString();

    server.push(R"({"type":"snapshot","messages":[]})");
    ASSERT_TRUE(waitUntil([&] { return !chat->errorText(); }));
    server.onJoin = {snapshotOf({message("m2", "support", "Back")})};

    server.push("not json");
    ASSERT_TRUE(waitUntil([&] { return chat->errorText().has_value(); }));
    EXPECT_TRUE(chat->errorText()->startsWith("FormatException"));

    // Not objects, a padded type, an unknown type: nothing changes.
    for (const char *ignored : {"[1,2]", "42", R"({"type":" snapshot","messages":[]})", R"({"type":"typing"})"})
        server.push(ignored);
    // The capital letters are handled as lower case; this frame marks the end of the ignored ones.
    server.push(R"({"type":"ERROR","message":"last"})");
    ASSERT_TRUE(waitUntil([&] { return chat->errorText() == QStringLiteral("last"); }));
    EXPECT_TRUE(chat->messages().isEmpty());
    EXPECT_TRUE(chat->hasSocket());
}

TEST_F(SupportChat, AJoinAndASendShareOneOpeningAndDisposeClosesTheSocket)
{
    server.onJoin = {snapshotOf({message("m1", "support", "Hello")})};
    auto chat = makeChat();
    bool joined = false;
    std::optional<bool> sent;
    auto join = [](SupportChatController *c, bool *done) -> QCoro::Task<> {
        co_await c->join();
        *done = true;
    };
    auto send = [](SupportChatController *c, std::optional<bool> *result) -> QCoro::Task<> {
        *result = co_await c->send(QStringLiteral("hi"), QStringLiteral("en"));
    };
    spawnLogged(join(chat.get(), &joined), QStringLiteral("join"));
    spawnLogged(send(chat.get(), &sent), QStringLiteral("send"));
    ASSERT_TRUE(waitUntil([&] { return joined && server.received().size() == 2; }));
    EXPECT_EQ(server.connections(), 1);

    // The unanswered send ends false with the chat; the socket closes.
    chat->dispose();
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }));
    EXPECT_FALSE(*sent);
    ASSERT_TRUE(waitUntil([&] { return server.openSockets() == 0; }));

    // A socket whose opening finishes after dispose is closed at once.
    auto late = makeChat();
    bool lateDone = false;
    spawnLogged(join(late.get(), &lateDone), QStringLiteral("join"));
    late->dispose();
    ASSERT_TRUE(waitUntil([&] { return lateDone; }));
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2 && server.openSockets() == 0; }));
    EXPECT_FALSE(late->hasSocket());
}

TEST_F(SupportChat, TheScreenStateClearsTheFieldOnlyWhenAccepted)
{
    server.onJoin = {snapshotOf({})};
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m1"))};
    };
    SupportChatScreenState screen(SupportChatServices{api.get(), server.url(), {}});
    int accepted = 0;
    QObject::connect(&screen, &SupportChatScreenState::messageAccepted, [&] { ++accepted; });
    EXPECT_EQ(screen.mode(), "loading");
    ASSERT_TRUE(waitUntil([&] { return !screen.joining(); }));
    EXPECT_EQ(screen.mode(), "intro");
    EXPECT_TRUE(runSync(screen.sendMessageTask(QStringLiteral("Help"))));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(screen.mode(), "list");
    SupportChatMessageModel *model = screen.messages();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0), SupportChatMessageModel::OwnRole), true);
    EXPECT_EQ(model->data(model->index(0), SupportChatMessageModel::BodyRole), "Help");
    EXPECT_FALSE(runSync(screen.sendMessageTask(QStringLiteral(" "))));
    EXPECT_EQ(accepted, 1);
}

namespace {

// What a model told its views, in order: "+a-b" rows inserted, "-a-b"
// removed, "~a-b" changed, "reset".
struct ModelLog {
    explicit ModelLog(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int a, int b) {
            events << QStringLiteral("+%1-%2").arg(a).arg(b);
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int a, int b) {
            events << QStringLiteral("-%1-%2").arg(a).arg(b);
        });
        QObject::connect(model, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
            events << QStringLiteral("~%1-%2").arg(a.row()).arg(b.row());
        });
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("reset"); });
    }
    QStringList take() { return std::exchange(events, {}); }
    QStringList events;
};

// The model's rows as "id:body:own", read as a view reads them.
QStringList rowsOf(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        rows << QStringLiteral("%1:%2:%3")
                    .arg(at.data(SupportChatMessageModel::MessageIdRole).toString(),
                         at.data(SupportChatMessageModel::BodyRole).toString(),
                         at.data(SupportChatMessageModel::OwnRole).toBool() ? "own" : "support");
    }
    return rows;
}

QByteArray pushedMessage(const QJsonObject &message)
{
    return QJsonDocument(QJsonObject{{"type", "message"}, {"support_message", message}}).toJson(QJsonDocument::Compact);
}

} // namespace

// What the screen gives a screen reader to announce: support's message
// appended while the page is open, with its author; never the user's own the
// server took, the history a snapshot brings nor a message changed in place; frames read together give their newest,
// and the same words again go through empty so they are announced anew.
TEST_F(SupportChat, TheScreenAnnouncesEachArrivalButNeverTheHistory)
{
    server.onJoin = {snapshotOf({message("m0", "support", "Hello")})};
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m1"))};
    };
    SupportChatScreenState screen(SupportChatServices{api.get(), server.url(), {}});
    QStringList arrivals;
    QObject::connect(&screen, &SupportChatScreenState::arrivalChanged, [&] { arrivals << screen.arrival(); });
    const auto fromSupport = [](const char *body) { return support_texts::messageFromSupport.current().arg(body); };
    const auto live = [&](const char *id, const char *body) {
        server.push(pushedMessage(message(id, "support", body)));
    };
    ASSERT_TRUE(waitUntil([&] { return !screen.joining(); }));

    EXPECT_TRUE(runSync(screen.sendMessageTask(QStringLiteral("Help"))));
    ASSERT_TRUE(waitUntil([&] { return screen.messages()->rowCount() == 2; }));

    // Changed in place, then a snapshot with a row more: neither is announced;
    // the message after them is.
    live("m1", "Help, please");
    server.push(snapshotOf({message("m0", "support", "Hello"), message("m1", "user", "Help, please"),
                            message("m2", "support", "From the history")}));
    live("m3", "On it");
    ASSERT_TRUE(waitUntil([&] { return !arrivals.isEmpty(); }));
    EXPECT_EQ(arrivals, QStringList{fromSupport("On it")});

    // The same words again: through empty, then the words.
    live("m4", "On it");
    ASSERT_TRUE(waitUntil([&] { return arrivals.size() == 3; }));
    EXPECT_EQ(arrivals.mid(1), (QStringList{QString(), fromSupport("On it")}));

    // A burst: at most one announcement a frame, the newest last.
    for (const char *id : {"b1", "b2", "b3"})
        live(id, id);
    ASSERT_TRUE(waitUntil([&] { return arrivals.last() == fromSupport("b3"); }));
    EXPECT_LE(arrivals.size(), 6);
    for (const QString &arrival : arrivals)
        EXPECT_FALSE(arrival.contains("history") || arrival.contains("Hello") || arrival.contains("Help"))
            << arrival.toStdString();
}

// A view is told of each appended message as one new row and of a changed
// one as that row alone; a snapshot changes only the rows it changes. The
// model is never reset, so a view never remakes every bubble.
TEST_F(SupportChat, TheScreenModelAddsAndChangesRowsOneByOne)
{
    server.onJoin = {snapshotOf({message("m0", "support", "Hello")})};
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m1"))};
    };
    SupportChatScreenState screen(SupportChatServices{api.get(), server.url(), {}});
    SupportChatMessageModel &model = *screen.messages();
    ModelLog log(&model);
    int updates = 0;
    QObject::connect(&screen, &SupportChatScreenState::updated, [&] { ++updates; });
    ASSERT_TRUE(waitUntil([&] { return !screen.joining(); }));
    EXPECT_EQ(log.take(), QStringList{"+0-0"});

    EXPECT_TRUE(runSync(screen.sendMessageTask(QStringLiteral("Help"))));
    EXPECT_EQ(log.take(), QStringList{"+1-1"});
    EXPECT_GE(updates, 3);

    struct Step {
        const char *what;
        QByteArray frame;
        QStringList events;
        QStringList rows;
    };
    const Step steps[] = {
        {"a known id (trimmed) changes its row",
         pushedMessage(message(" m0 ", "support", "Hello!")),
         {"~0-0"},
         {" m0 :Hello!:support", "m1:Help:own"}},
        {"a snapshot equal to what is shown",
         snapshotOf({message(" m0 ", "support", "Hello!"), message("m1", "user", "Help")}),
         {},
         {" m0 :Hello!:support", "m1:Help:own"}},
        {"a snapshot that changes one row and adds one",
         snapshotOf({message(" m0 ", "support", "Hello!"), message("m1", "user", "Help, please"),
                     message("m2", "support", "On it")}),
         {"~1-1", "+2-2"},
         {" m0 :Hello!:support", "m1:Help, please:own", "m2:On it:support"}},
        {"a new id appends",
         pushedMessage(message("m3", "USER ", "Thanks")),
         {"+3-3"},
         {" m0 :Hello!:support", "m1:Help, please:own", "m2:On it:support", "m3:Thanks:own"}},
        {"a shorter snapshot",
         snapshotOf({message("m0", "support", "Hello!")}),
         {"~0-0", "-1-3"},
         {"m0:Hello!:support"}},
    };
    for (const Step &step : steps) {
        const int before = updates;
        server.push(step.frame);
        ASSERT_TRUE(waitUntil([&] { return updates > before; })) << step.what;
        EXPECT_EQ(log.take(), step.events) << step.what;
        EXPECT_EQ(rowsOf(model), step.rows) << step.what;
    }

    // A burst: one row each, in the order they came.
    for (int i = 0; i < 200; ++i)
        server.push(pushedMessage(message(QStringLiteral("b%1").arg(i).toUtf8().constData(), "support", "burst")));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 201; }));
    const QStringList events = log.take();
    ASSERT_EQ(events.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(events.at(i), QStringLiteral("+%1-%1").arg(i + 1));
    EXPECT_EQ(rowsOf(model).last(), "b199:burst:support");
    EXPECT_EQ(screen.controller().messageCount(), 201);
}

namespace {

QUrl chatUrlOf(const TestHttpsServer &https)
{
    QUrl url = https.url(QStringLiteral("/user-manager/support/chat/ws"));
    url.setScheme(QStringLiteral("wss"));
    return url;
}

} // namespace

// Each failure as the controller keeps it and as the screen shows it: the
// chat's own texts (in the language of the moment), the server's as sent,
// and a plain sentence for a failure inside the connection, whose detail
// goes to the log only. A case that runs into a limit shortens that one only
// (the peer is silent after the join or the message, or never answers the
// handshake); the others wait for the server's answer with the usual limits.
TEST_F(SupportChat, EachFailureShowsItsTextAndInternalDetailStaysInTheLog)
{
    TestHttpsServer https;
    HttpsReply stalled;
    stalled.stall = true;
    https.setReply(QStringLiteral("/user-manager/support/chat/ws"), stalled);
    TestHttpsServer refusing;
    refusing.setReply(QStringLiteral("/user-manager/support/chat/ws"), HttpsReply::page("", 401));
    SupportChatTimings shortReady;
    shortReady.ready = 300ms;
    SupportChatTimings shortJoin;
    shortJoin.join = 400ms;
    SupportChatTimings shortAcknowledgement;
    shortAcknowledgement.acknowledgement = 400ms;

    struct Case {
        const char *what;
        std::function<void()> arrange;
        QUrl url;
        // Join (false) or a send (true).
        bool send;
        SupportChatError kind;
        QString controllerText;
        QString shownEn;
        QString shownRu;
        // A log line holds this, or nothing is logged when empty.
        QString logged;
        SupportChatTimings limits = {};
    };
    const Case cases[] = {
        {"no answer to the join",
         [this] { server.onJoin = {}; },
         server.url(),
         false,
         SupportChatError::notResponding,
         "support chat did not respond",
         "support chat did not respond",
         "чат поддержки не ответил",
         {},
         shortJoin},
        {"no acknowledgement",
         [this] { server.onMessage = {}; },
         server.url(),
         true,
         SupportChatError::notAcknowledged,
         "support chat did not acknowledge the message",
         "support chat did not acknowledge the message",
         "чат поддержки не подтвердил получение сообщения",
         {},
         shortAcknowledgement},
        {"the handshake never completes (join)",
         [] {},
         chatUrlOf(https),
         false,
         SupportChatError::notResponding,
         "support chat did not respond",
         "support chat did not respond",
         "чат поддержки не ответил",
         {},
         shortReady},
        {"the handshake never completes (send)",
         [] {},
         chatUrlOf(https),
         true,
         SupportChatError::notAcknowledged,
         "support chat did not acknowledge the message",
         "support chat did not acknowledge the message",
         "чат поддержки не подтвердил получение сообщения",
         {},
         shortReady},
        {"no session",
         [this] { clearSessionEntries(*keyring); },
         server.url(),
         false,
         SupportChatError::noSession,
         "Bad state: support chat requires an active session",
         "Bad state: support chat requires an active session",
         "Чату поддержки нужен активный сеанс: войдите в аккаунт",
         {}},
        {"the handshake is refused", [] {}, chatUrlOf(refusing), false, SupportChatError::connection,
         "WebSocketChannelException: ", "Could not connect to support chat. Check your connection and try again.",
         "Не удалось подключиться к чату поддержки. Проверьте соединение и повторите.", "401"},
        {"a frame that is not UTF-8",
         [this] {
             server.onMessage = [this](const QJsonObject &) -> QList<QByteArray> {
                 server.pushBinary(QByteArray("\xff\xfe{}", 4));
                 return {};
             };
         },
         server.url(), true, SupportChatError::unreadableFrame, "FormatException: Invalid UTF-8 byte",
         "Support chat sent a message the app could not read. Refresh the chat.",
         "Чат поддержки прислал сообщение, которое не удалось прочитать. Обновите чат.",
         "FormatException: Invalid UTF-8 byte"},
        {"the server's own text, markup and all",
         [this] { server.onJoin = {R"({"type":"error","message":"  <b>x</b> a<b c>d  "})"}; },
         server.url(),
         false,
         SupportChatError::server,
         "<b>x</b> a<b c>d",
         "<b>x</b> a<b c>d",
         "<b>x</b> a<b c>d",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        runSync(keyring->write(QStringLiteral("grpc_access_token"), kToken));
        // Reads the keyring anew.
        api = std::make_unique<BackendApi>();
        server.onJoin = {snapshotOf({message("m1", "support", "Hello")})};
        c.arrange();
        AppearanceSettings::instance().publishLocale(AppLanguage::en);
        LogCapture log;
        SupportChatScreenState screen(SupportChatServices{api.get(), c.url, c.limits});
        ASSERT_TRUE(waitUntil([&] { return !screen.joining(); }));
        if (c.send) {
            EXPECT_FALSE(runSync(screen.sendMessageTask(QStringLiteral("hello"))));
        }
        const SupportChatController &chat = screen.controller();
        ASSERT_TRUE(chat.errorText().has_value());
        EXPECT_TRUE(chat.errorText()->trimmed().startsWith(c.controllerText)) << chat.errorText()->toStdString();
        EXPECT_EQ(chat.errorKind(), c.kind);
        EXPECT_EQ(screen.errorText(), c.shownEn);
        const QString detail = chat.errorText()->trimmed();
        AppearanceSettings::instance().publishLocale(AppLanguage::ru);
        EXPECT_EQ(screen.errorText(), c.shownRu);
        AppearanceSettings::instance().publishLocale(std::nullopt);
        const QStringList warnings = log.linesStartingWith(QStringLiteral("⚠️ Support chat failed: "));
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        } else {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings.first().contains(c.logged)) << warnings.first().toStdString();
            EXPECT_TRUE(warnings.first().contains(detail)) << warnings.first().toStdString();
        }
    }
}

// A join that timed out leaves the socket open: a snapshot that comes later
// still fills the conversation and clears the error.
TEST_F(SupportChat, AJoinThatTimedOutKeepsTheSocketForALateSnapshot)
{
    SupportChatTimings quick;
    quick.join = 300ms;
    auto chat = makeChat(quick);
    runSync(chat->join());
    EXPECT_EQ(chat->errorText(), QStringLiteral("support chat did not respond"));
    EXPECT_TRUE(chat->hasSocket());
    EXPECT_EQ(server.openSockets(), 1);
    server.push(snapshotOf({message("m1", "support", "Late")}));
    ASSERT_TRUE(waitUntil([&] { return !chat->messages().isEmpty(); }));
    EXPECT_EQ(bodies(*chat), QStringList{"Late"});
    EXPECT_FALSE(chat->errorText());

    // The limits the chat runs with when none are given.
    const SupportChatTimings defaults;
    EXPECT_EQ(defaults.ready, 10s);
    EXPECT_EQ(defaults.join, 12s);
    EXPECT_EQ(defaults.acknowledgement, 15s);
}

// The support chat against a local TLS WebSocket peer, the access token read
// from the real keyring: the handshake, join and snapshot, acknowledged, late
// and refused messages, the connection ending during a send, a missing
// session, malformed frames and the end of the chat.
#include "common/log_capture.h"
#include "common/private_keyring.h"
#include "common/run_sync.h"
#include "common/test_chat_server.h"
#include "common/wait_until.h"
#include "test_https_server.h"

#include "backend/backend_api.h"
#include "support/chat/support_chat.h"
#include "support/chat/support_chat_screen_state.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Drives the chat controller, and the screen state built on it, through real sockets against a
// scripted server. Each test sets what the server replies to a join or a message, runs a send or
// join to its end or pushes a frame unasked, then checks the messages, the error text and what the
// server received. Pushed frames arrive asynchronously, so their effects are awaited with
// waitUntil before anything else is compared. The keyring entry written in SetUp is what lets a
// chat connect, and it is cleared again after each test.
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

// The chat gets a raw pointer to the BackendApi and a clock that captures the fixture, so a
// controller from makeChat must not outlive the test body.
class SupportChat : public ::testing::Test {
protected:
    // The server uses a test certificate, so its authority has to be trusted before the first
    // connection of the suite.
    static void SetUpTestSuite() { TestHttpsServer::trustTestCaByDefault(); }

    void SetUp() override
    {
        keyring = privateKeyring();
        // Entries left by an interrupted run would otherwise leak into this test.
        clearSessionEntries(*keyring);
        runSync(keyring->write(QStringLiteral("grpc_access_token"), kToken));
    }
    void TearDown() override { clearSessionEntries(*keyring); }

    // The injected clock moves on by one microsecond per call, so two reads never give the same
    // value: the first returns 1700000000000001, the next one ending in 2. Default timings apply
    // unless a test passes its own.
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
    // Capturing starts before the join, so the whole handshake is covered by the check below that
    // the token never reaches the log.
    LogCapture log;
    // Kept as sent: entries without an id are left out, a repeated id is not merged away.
    server.onJoin = {snapshotOf({message("m1", "support", "Hello"), QJsonObject{{"body", "no id"}},
                                 QJsonObject{{"messageId", "m2"}, {"authorType", "user"}, {"body", "Hi"}},
                                 message("m1", "support", "Hello again")})};
    // Of the four entries three remain: the one without an id is dropped, while messageId and
    // authorType are accepted as other spellings of message_id and author_type.
    auto chat = makeChat();
    int notifications = 0;
    QObject::connect(chat.get(), &SupportChatController::changed, [&] { ++notifications; });
    runSync(chat->join());

    EXPECT_EQ(server.authorizations(), QList<QByteArray>{"Bearer " + kToken.toUtf8()});
    EXPECT_EQ(server.receivedTexts(), QStringList{QString::fromUtf8(chatJoinFrame())});
    EXPECT_EQ(bodies(*chat), (QStringList{"Hello", "Hi", "Hello again"}));
    EXPECT_FALSE(chat->errorText());
    EXPECT_FALSE(chat->isJoining());
    // A lower bound, since the number of notifications during a join is not fixed here.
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
    // Replies while answer is true; otherwise keeps the frame, so that the test can acknowledge
    // that very send later. The ids have a dash and so cannot collide with m1 from the snapshot.
    server.onMessage = [&](const QJsonObject &frame) -> QList<QByteArray> {
        if (!answer) {
            silent << frame;
            return {};
        }
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m-%1").arg(server.received().size()))};
    };
    SupportChatTimings timings;
    // Shortened so that the unanswered send below gives up after a second instead of the default
    // limit.
    timings.acknowledgement = 1s;
    auto chat = makeChat(timings);
    runSync(chat->join());

    // An acknowledgement that carries the message appends it.
    EXPECT_TRUE(runSync(chat->send(QStringLiteral("  My VPN drops  "), QStringLiteral("ru"))));
    // The body is trimmed before sending, and the list shows the trimmed text.
    EXPECT_EQ(bodies(*chat), (QStringList{"Hello", "My VPN drops"}));
    const QJsonObject sent = server.received().last();
    EXPECT_EQ(sent.value("body"), "My VPN drops");
    EXPECT_EQ(sent.value("locale"), "ru");
    EXPECT_TRUE(sent.value("client_message_id").toString().startsWith("app-"));

    // Blank bodies are not sent.
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("   "), QStringLiteral("en"))));
    // The join frame and the one accepted message; the blank one added nothing.
    EXPECT_EQ(server.received().size(), 2);

    // No acknowledgement in time: false; the late one still merges and clears the error.
    answer = false;
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("Anyone?"), QStringLiteral("en"))));
    EXPECT_EQ(chat->errorText(), QStringLiteral("support chat did not acknowledge the message"));
    ASSERT_EQ(silent.size(), 1);
    // The id " m1 " trims to m1, which belongs to "Hello" from the snapshot. The late message
    // therefore takes over that first position instead of being appended third.
    server.push(TestChatServer::acknowledgement(silent.first(), QStringLiteral(" m1 ")));
    // Same id after trimming: replaced in place.
    ASSERT_TRUE(waitUntil([&] { return !chat->errorText(); }));
    EXPECT_EQ(bodies(*chat), (QStringList{"Anyone?", "My VPN drops"}));

    // A refusal names its send: false at once, with its error code as the text.
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        // Here success is the string "false", not a boolean, and still counts as a refusal. The
        // client_message_id is echoed because it ties the refusal to the waiting send.
        return {QJsonDocument(QJsonObject{{"type", "message"},
                                          {"success", "false"},
                                          {"error_code", "rate_limited"},
                                          {"client_message_id", frame.value("client_message_id")}})
                    .toJson(QJsonDocument::Compact)};
    };
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("again"), QStringLiteral("en"))));
    // A timeout would have left the "did not acknowledge" text, so this text shows that the
    // refusal itself ended the send.
    EXPECT_EQ(chat->errorText(), QStringLiteral("rate_limited"));
}

TEST_F(SupportChat, ServerCloseDuringASendEndsItAtOnceAndTheNextSendReopensWithoutJoin)
{
    // Closes the connection on receiving the message, before any acknowledgement, so the send is
    // left waiting on a dead socket.
    server.onMessage = [&](const QJsonObject &) -> QList<QByteArray> {
        server.closeAll();
        return {};
    };
    auto chat = makeChat();
    // A 15 s limit: only the end of the connection can make this return.
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("first"), QStringLiteral("en"))));
    EXPECT_FALSE(chat->errorText());
    // The controller has to have let go of the old socket first, so that the second send is sure
    // to need a new connection.
    ASSERT_TRUE(waitUntil([&] { return !chat->hasSocket(); }));

    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m9"))};
    };
    EXPECT_TRUE(runSync(chat->send(QStringLiteral("second"), QStringLiteral("en"))));
    EXPECT_EQ(server.connections(), 2);
    // The received frames span both connections, so this covers the reopening as well as the first
    // opening.
    for (const QJsonObject &frame : server.received())
        EXPECT_NE(frame.value("type"), "join");
}

TEST_F(SupportChat, WithoutASessionNothingConnects)
{
    // Takes away the token that SetUp stored, which leaves the chat without a session.
    clearSessionEntries(*keyring);
    auto chat = makeChat();
    runSync(chat->join());
    EXPECT_EQ(chat->errorText(), QStringLiteral("Bad state: support chat requires an active session"));
    EXPECT_FALSE(runSync(chat->send(QStringLiteral("hello"), QStringLiteral("en"))));
    EXPECT_EQ(chat->errorText(), QStringLiteral("Bad state: support chat requires an active session"));
    // Both calls failed on the missing token before any socket was opened.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(SupportChat, MalformedFramesAreErrorsAndOthersAreIgnored)
{
    server.onJoin = {snapshotOf({message("m1", "support", "Hello")})};
    auto chat = makeChat();
    runSync(chat->join());

    // The bytes 0xff 0xfe are not valid UTF-8, so decoding fails before the JSON is looked at. The
    // explicit length of 4 covers these two bytes and the braces.
    server.pushBinary(QByteArray("\xff\xfe{}", 4));
    ASSERT_TRUE(waitUntil([&] { return chat->errorText().has_value(); }));
    EXPECT_TRUE(chat->errorText()->startsWith("FormatException")) << chat->errorText()->toStdString();

    // A valid snapshot clears the error, so the next malformed frame can be seen to set it afresh.
    // It also empties the list.
    server.push(R"({"type":"snapshot","messages":[]})");
    ASSERT_TRUE(waitUntil([&] { return !chat->errorText(); }));
    // A trap for reconnecting: if a malformed frame made the chat drop the socket and join again,
    // "Back" would appear and the final check for an empty list would fail.
    server.onJoin = {snapshotOf({message("m2", "support", "Back")})};

    server.push("not json");
    ASSERT_TRUE(waitUntil([&] { return chat->errorText().has_value(); }));
    EXPECT_TRUE(chat->errorText()->startsWith("FormatException"));

    // Not objects, a padded type, an unknown type: nothing changes.
    for (const char *ignored : {"[1,2]", "42", R"({"type":" snapshot","messages":[]})", R"({"type":"typing"})"})
        server.push(ignored);
    // The capital letters are handled as lower case; this frame marks the end of the ignored ones.
    server.push(R"({"type":"ERROR","message":"last"})");
    // Frames on one connection arrive in order, so once this text shows, the ignored frames before
    // it have been handled too.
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
    // The coroutines take pointers as parameters because parameters are copied into the coroutine
    // frame, while captures would stay in the lambda object. What they point to must live until
    // the coroutine ends.
    auto join = [](SupportChatController *c, bool *done) -> QCoro::Task<> {
        co_await c->join();
        *done = true;
    };
    auto send = [](SupportChatController *c, std::optional<bool> *result) -> QCoro::Task<> {
        *result = co_await c->send(QStringLiteral("hi"), QStringLiteral("en"));
    };
    // Both are started without waiting for either, so the send comes while the join's connection
    // is still opening and has to share it.
    spawnLogged(join(chat.get(), &joined), QStringLiteral("join"));
    spawnLogged(send(chat.get(), &sent), QStringLiteral("send"));
    // Two frames, the join and the message, over the single connection checked next.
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
    // The connection count matters: before the late socket reaches the server, no sockets are open
    // either, and the wait would succeed without testing anything.
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2 && server.openSockets() == 0; }));
    EXPECT_FALSE(late->hasSocket());
}

TEST_F(SupportChat, TheScreenStateClearsTheFieldOnlyWhenAccepted)
{
    server.onJoin = {snapshotOf({})};
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m1"))};
    };
    // Constructing the screen state starts the join by itself, which is why the mode is already
    // "loading" on the next check.
    SupportChatScreenState screen(SupportChatServices{api.get(), server.url(), {}});
    int accepted = 0;
    QObject::connect(&screen, &SupportChatScreenState::messageAccepted, [&] { ++accepted; });
    EXPECT_EQ(screen.mode(), "loading");
    ASSERT_TRUE(waitUntil([&] { return !screen.joining(); }));
    // The mode follows joining and content: "loading" during the join, "intro" for the empty
    // snapshot, "list" once the first message is in.
    EXPECT_EQ(screen.mode(), "intro");
    EXPECT_TRUE(runSync(screen.sendMessageTask(QStringLiteral("Help"))));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(screen.mode(), "list");
    EXPECT_EQ(screen.messages().first().toMap().value("own"), true);
    // A blank message is refused, so messageAccepted is not emitted again and the count stays at
    // 1.
    EXPECT_FALSE(runSync(screen.sendMessageTask(QStringLiteral(" "))));
    EXPECT_EQ(accepted, 1);
}

// The list's delegates are rebuilt only when the messages differ: a send's
// busy flag going on and off, or a snapshot equal to what is shown, leaves
// the messages unannounced.
TEST_F(SupportChat, TheScreenAnnouncesItsMessagesOnlyWhenTheyChange)
{
    server.onJoin = {snapshotOf({message("m0", "support", "Hello")})};
    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m1"))};
    };
    SupportChatScreenState screen(SupportChatServices{api.get(), server.url(), {}});
    // The counters are connected only after the first snapshot is shown, so the signals of the
    // opening do not count.
    ASSERT_TRUE(waitUntil([&] { return !screen.joining() && screen.messages().size() == 1; }));
    int messagesChanged = 0;
    int changed = 0;
    QObject::connect(&screen, &SupportChatScreenState::messagesChanged, [&] { ++messagesChanged; });
    QObject::connect(&screen, &SupportChatScreenState::changed, [&] { ++changed; });

    EXPECT_TRUE(runSync(screen.sendMessageTask(QStringLiteral("Help"))));
    EXPECT_EQ(screen.messages().size(), 2);
    EXPECT_EQ(messagesChanged, 1);
    // The send causes at least two general notifications but only one for the messages, from the
    // acknowledged message being appended.
    EXPECT_GE(changed, 2);

    // Taken before the push, so that the wait proves the snapshot was processed; without it, the
    // unchanged messagesChanged count could just mean the frame had not arrived.
    const int before = changed;
    server.push(snapshotOf({message("m0", "support", "Hello"), message("m1", "user", "Help")}));
    ASSERT_TRUE(waitUntil([&] { return changed > before; }));
    EXPECT_EQ(messagesChanged, 1);
}

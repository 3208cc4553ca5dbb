// The support area's screens in a real window under Xvfb, in en, ru, zh and ar:
// the version gate (required screen, banner, the update button busy at 50 %),
// the support contacts panel (loading, built-in contacts, the bot button) and
// the support chat (bubbles, error notice, intro) against its TLS peer.
// Screenshots go to build/artifacts/.
#include "common/keyboard_walk.h"
#include "common/accessibility_walk.h"
#include "common/session_test_support.h"
#include "common/deferred_ui_host.h"
#include "common/private_keyring.h"
#include "common/quick_item_checks.h"
#include "common/quick_window.h"
#include "common/version_policy_rig.h"
#include "support/chat/chat_window_rig.h"
#include "test_https_server.h"

#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "support/update/client_version_gate_state.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/contacts/support_info.h"
#include "support/support_routes.h"
#include "support/support_texts.h"
#include "ui/quick_ui_host.h"

#include <QFontMetricsF>

#include <QJsonArray>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using usermanager::GetClientVersionPolicyResponse;

namespace {

// A control's tooltip (a popup, so a QObject child rather than a child item).
QObject *toolTipOf(QQuickItem *control)
{
    for (QObject *child : control->children()) {
        if (child->inherits("QQuickToolTip"))
            return child;
    }
    return nullptr;
}

// The label lays its text out as typed: as wide as the plain text in its
// font (styled as markup, "<b>x</b> a<b c>d" would show as "x ad").
void expectShownAsTyped(QQuickItem *label, const QString &text)
{
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), text);
    const qreal typed = QFontMetricsF(label->property("font").value<QFont>()).horizontalAdvance(text);
    EXPECT_NEAR(label->property("contentWidth").toReal(), typed, typed * 0.05 + 1) << label->objectName().toStdString();
}

const QString kMarkup = QStringLiteral("<b>x</b> a<b c>d");

void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, out);
}

// Counts the warnings Qt prints while it exists ("QQmlComponent: Component is
// not ready", binding loops, type errors); they still reach the handler before it.
class PrintedWarnings {
public:
    PrintedWarnings()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&PrintedWarnings::record);
    }
    ~PrintedWarnings() { qInstallMessageHandler(s_previous); }
    PrintedWarnings(const PrintedWarnings &) = delete;
    PrintedWarnings &operator=(const PrintedWarnings &) = delete;
    QStringList lines() const { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_lines << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

class SupportWindow : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    static void SetUpTestSuite()
    {
        TestHttpsServer::trustTestCaByDefault();
        registerSupportRoutes();
        registerRoute(QStringLiteral("test.page"),
                      QUrl::fromLocalFile(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/PlainPage.qml")));
    }
    void SetUp() override { AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language())); }
    void TearDown() override
    {
        view.reset();
        setVersionGateHook({});
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }
    QString language() const { return QString::fromLatin1(GetParam()); }
    QString shotName(const char *what) const { return QStringLiteral("support_%1_%2").arg(what, language()); }
    QuickUiHost *host() const { return rootObject<QuickUiHost>("host"); }
};

// The gate over the real policy service and the TLS backend.
class GateWindow : public SupportWindow {
protected:
    void SetUp() override
    {
        SupportWindow::SetUp();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/GateWindow.qml")));
        deferred.attach(host());
        state = findGateState();
        ASSERT_NE(state, nullptr);
        // The refresh the gate forces when it opens (unscripted: it fails open).
        runSync(policy.refresh(false));
    }
    ClientVersionGateState *findGateState() const { return view->rootObject()->findChild<ClientVersionGateState *>(); }
    void publish(const GetClientVersionPolicyResponse &response)
    {
        rig.publish(response);
        QTest::qWait(50);
    }

    VersionPolicyRig rig{&Clock::system(), [] { return QString(); }};
    ClientVersionPolicyService &policy = rig.policy;
    AppLifecycleSource lifecycle;
    DeferredUiHost<QuickUiHost> deferred;
    TestHttpsServer downloads;
    ScopedScreenServices<ClientVersionGateServices> services{[this] {
        ClientVersionGateServices s;
        s.policy = &policy;
        s.signedIn = [this] { return signedIn; };
        s.knowSession = [this]() -> QCoro::Task<> {
            auto known = sessionKnown;
            co_await known->wait();
        };
        s.logout = [this]() -> QCoro::Task<> {
            ++logouts;
            signedIn = false;
            co_return;
        };
        s.openLink = [](QString) -> QCoro::Task<bool> { co_return true; };
        s.sendReport = [this]() -> QCoro::Task<> {
            ++reports;
            auto done = reportDone;
            co_await done->wait();
        };
        LinuxSelfUpdateOptions options;
        options.limits.artifactStallTimeout = 600s;
        s.platform = linuxSelfUpdatePlatform(options);
        s.ui = &deferred;
        s.lifecycle = &lifecycle;
        return s;
    }};
    ClientVersionGateState *state = nullptr;
    bool signedIn = true;
    int logouts = 0;
    int reports = 0;
    // Completes the reports sent from the required screen; at once unless a test holds it.
    std::shared_ptr<SharedResult<>> reportDone = [] {
        auto done = SharedResult<>::create();
        done->complete();
        return done;
    }();
    // Completes once the session is known; known from the start unless a test says otherwise.
    std::shared_ptr<SharedResult<>> sessionKnown = [] {
        auto known = SharedResult<>::create();
        known->complete();
        return known;
    }();
};

TEST_P(GateWindow, RequiredScreenBannerAndTheBusyButton)
{
    const int made = view->rootObject()->property("applicationsMade").toInt();
    EXPECT_EQ(made, 1);
    ASSERT_NE(find("standInApplication"), nullptr);

    // Blocked with a support link, signed in; a page that was open goes.
    host()->open(QStringLiteral("test.page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("plainPage") != nullptr; }, 3000));
    publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED,
                         {.updateUrl = "https://example.com/dl", .supportUrl = "https://example.com/help"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("updateRequiredScreen") != nullptr; }, 3000));
    EXPECT_EQ(host()->routeCount(), 0);
    EXPECT_EQ(find("standInApplication"), nullptr);
    for (const char *button : {"gateSupportButton", "gateSendReportButton", "gateLogOutButton"})
        EXPECT_TRUE(find(QString::fromLatin1(button)) && find(QString::fromLatin1(button))->isVisible()) << button;
    // In reading order: Support, Send report, Log out.
    const qreal support = centreOf("gateSupportButton").x(), report = centreOf("gateSendReportButton").x();
    if (language() == "ar")
        EXPECT_GT(support, report);
    else
        EXPECT_LT(support, report);
    shot(shotName("required_blocked"));
    EXPECT_TRUE(accessibleTreeSound(view.get(), "update required " + language()));
    // Keyboard alone reaches every button of the required screen.
    test::KeyboardWalk walk;
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host(), "update required " + language(), &walk));
    EXPECT_GE(walk.tabStops.size(), 3u);

    // Soft update with no link: the banner's button is disabled; the application is made anew.
    publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("updateBanner") != nullptr; }, 3000));
    EXPECT_FALSE(find("updateButton")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("standInApplication") != nullptr; }, 3000));
    EXPECT_EQ(view->rootObject()->property("applicationsMade").toInt(), 2);
    shot(shotName("banner_update_disabled"));

    // Update required, the download stalled at 512 of 1024 bytes: "50%".
    const QByteArray manifest =
        QJsonDocument(QJsonObject{{"version", "2.0.0"},
                                  {"platforms",
                                   QJsonObject{{"linux",
                                                QJsonObject{{"url", downloads.url("/tavin.AppImage").toString()},
                                                            {"sha256", QString(64, QLatin1Char('a'))},
                                                            {"sizeBytes", 1024}}}}}})
            .toJson();
    downloads.setReply("/desktop-update.json", HttpsReply::page(manifest));
    HttpsReply artifact = HttpsReply::streamed(1024);
    artifact.stallAfter = 512;
    downloads.setReply("/tavin.AppImage", artifact);
    publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED,
                         {.updateUrl = downloads.url("/desktop-update.json").toString()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("updateRequiredScreen") != nullptr; }, 3000));
    ASSERT_NE(state->updateAction(), nullptr);
    state->updateAction()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->updateAction()->buttonText().endsWith("50%"); }, 10000));
    EXPECT_FALSE(find("updateButton")->isEnabled());
    EXPECT_TRUE(reportsDisabled(accessibleNodes(view.get()), "updateButton"));
    EXPECT_TRUE(find("updateStatusLine")->isVisible());
    shot(shotName("required_busy_50"));

    // Supported again: a new application below, nothing of the gate left.
    publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("standInApplication") != nullptr; }, 3000));
    EXPECT_EQ(view->rootObject()->property("applicationsMade").toInt(), 3);
    EXPECT_EQ(find("updateRequiredScreen"), nullptr);
}

// After a restart the required screen is built before the session is
// restored: "Log out" comes once it is known, and goes once signed out.
TEST_P(GateWindow, LogOutComesWithTheSessionAndGoesOnceSignedOut)
{
    sessionKnown = SharedResult<>::create();
    signedIn = false;
    publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED,
                         {.updateUrl = QStringLiteral("https://example.com/dl"),
                          .supportUrl = QStringLiteral("https://example.com/help")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("updateRequiredScreen") != nullptr; }, 3000));
    QQuickItem *logOut = find("gateLogOutButton");
    ASSERT_NE(logOut, nullptr);
    EXPECT_FALSE(logOut->isVisible());

    // The stored session restored: signed in.
    signedIn = true;
    sessionKnown->complete();
    // In reading order after Send report (the row wraps when it must), inside the window.
    const auto afterReport = [&] {
        const QPointF report = centreOf("gateSendReportButton"), out = centreOf("gateLogOutButton");
        if (out.y() > report.y() + 1)
            return true;
        return language() == "ar" ? out.x() < report.x() : out.x() > report.x();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logOut->isVisible() && afterReport(); }, 3000));
    const QRectF outRect = logOut->mapRectToScene(QRectF(0, 0, logOut->width(), logOut->height()));
    EXPECT_GE(outRect.left(), 0);
    EXPECT_LE(outRect.right(), view->width());
    shot(shotName("required_signed_in"));

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("gateLogOutButton").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logOut->isVisible(); }, 3000));
    EXPECT_EQ(logouts, 1);
    EXPECT_NE(find("updateRequiredScreen"), nullptr);
    shot(shotName("required_signed_out"));
}

// "Send report" is busy while its report goes (a second press sends none)
// and its result snack follows.
TEST_P(GateWindow, SendReportIsBusyUntilItsResultShows)
{
    reportDone = SharedResult<>::create();
    publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED,
                         {.updateUrl = QStringLiteral("https://example.com/dl")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("updateRequiredScreen") != nullptr; }, 3000));
    QQuickItem *button = find("gateSendReportButton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("gateSendReportButton").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->reportBusy(); }, 3000));
    EXPECT_FALSE(button->isEnabled());
    {
        const auto nodes = accessibleNodes(view.get());
        EXPECT_TRUE(reportsDisabled(nodes, "gateSendReportButton"));
        ASSERT_NE(nodeOf(nodes, "gateSendReportButton"), nullptr);
        EXPECT_TRUE(nodeOf(nodes, "gateSendReportButton")->state.busy);
    }
    shot(shotName("required_report_busy"));
    state->sendReport();
    QTest::qWait(50);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(host()->snackVisible());

    reportDone->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->reportBusy() && host()->snackVisible(); }, 3000));
    EXPECT_EQ(host()->snackText(), currentAppLocalizations().reportSentToSupport());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, GateWindow, ::testing::Values("en", "ru", "zh", "ar"));

class ContactsWindow : public SupportWindow {
protected:
    void SetUp() override
    {
        SupportWindow::SetUp();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/ContactsWindow.qml")));
    }
    void set(const char *name, const QVariant &value) { view->rootObject()->setProperty(name, value); }
};

TEST_P(ContactsWindow, LoadingBuiltInContactsAndTheBotButton)
{
    set("loading", true);
    ASSERT_TRUE(find("supportContactsLoading")->isVisible());
    shot(shotName("contacts_loading"));

    // The built-in contacts of the language: no bot button.
    set("loading", false);
    set("info", fallbackSupportInfo(language()).toMap());
    QTest::qWait(50);
    EXPECT_FALSE(find("openSupportTelegramButton")->isVisible());
    EXPECT_TRUE(find("openSupportChatButton")->isVisible());
    // Each tip's bullet starts its row in the reading direction, the tip (in
    // Latin letters in Arabic) aligned to the same side beside it.
    QList<QQuickItem *> tips;
    collectNamed(view->rootObject(), QStringLiteral("supportTip"), tips);
    ASSERT_EQ(tips.size(), fallbackSupportInfo(language()).quickActions.size());
    const bool rightToLeft = language() == QLatin1String("ar");
    for (QQuickItem *tip : tips) {
        ASSERT_EQ(tip->childItems().size(), 2);
        QQuickItem *bullet = tip->childItems().at(0);
        QQuickItem *text = tip->childItems().at(1);
        const qreal bulletX = bullet->mapToScene(QPointF()).x();
        const qreal textX = text->mapToScene(QPointF()).x();
        EXPECT_EQ(bulletX > textX, rightToLeft) << text->property("text").toString().toStdString();
        EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(),
                  int(rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
    shot(shotName("contacts_fallback"));
    // Each contact's Copy and Open name the contact.
    EXPECT_TRUE(accessibleTreeSound(view.get(), "contacts " + language()));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("openSupportChatButton").toPoint());
    EXPECT_EQ(view->rootObject()->property("chatOpens").toInt(), 1);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("supportContactCopy").toPoint());
    EXPECT_EQ(view->rootObject()->property("copied").toStringList(),
              QStringList{fallbackSupportInfo(language()).contacts.first().value});

    // A bot contact shows the secure link button; busy, it prepares the link.
    SupportInfo withBot = fallbackSupportInfo(language());
    withBot.description.clear();
    withBot.contacts.prepend({"telegram_support_bot", "Telegram", "", "https://t.me/TavinSupportBot"});
    set("info", withBot.toMap());
    set("linkBusy", true);
    QTest::qWait(50);
    EXPECT_TRUE(find("openSupportTelegramButton")->isVisible());
    EXPECT_FALSE(find("openSupportTelegramButton")->isEnabled());
    {
        const auto nodes = accessibleNodes(view.get());
        EXPECT_TRUE(accessibleTreeSound(nodes, "contacts with the bot " + language()));
        EXPECT_TRUE(reportsDisabled(nodes, "openSupportTelegramButton"));
    }
    EXPECT_FALSE(find("supportDescription")->isVisible());
    shot(shotName("contacts_bot_busy"));
}

TEST_P(ContactsWindow, ADescriptionFromTheBackendIsShownAsTyped)
{
    SupportInfo info = fallbackSupportInfo(language());
    info.description = kMarkup;
    set("info", info.toMap());
    QTest::qWait(50);
    expectShownAsTyped(find("supportDescription"), kMarkup);
}

INSTANTIATE_TEST_SUITE_P(Languages, ContactsWindow, ::testing::Values("en", "ru", "zh", "ar"));

class ChatWindow : public SupportWindow {
protected:
    void SetUp() override
    {
        SupportWindow::SetUp();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/ContactsWindow.qml")));
    }
    SupportChatScreenState *openChat() { return rig.open(*host()); }
    // Opens the chat over `count` earlier messages; the list once its last row shows, else null.
    QQuickItem *openOverHistory(int count, SupportChatScreenState **opened = nullptr)
    {
        QJsonArray messages;
        for (int i = 0; i < count; ++i)
            messages.append(chatMessage(QStringLiteral("m%1").arg(i), i % 3 ? "support" : "user",
                                        QStringLiteral("Earlier message %1").arg(i)));
        server.onJoin = {chatSnapshot(messages)};
        SupportChatScreenState *chat = openChat();
        if (opened)
            *opened = chat;
        QQuickItem *list = chat ? find("supportChatList") : nullptr;
        return list && QTest::qWaitFor([&] { return lastRowInView(list, count); }, 5000) ? list : nullptr;
    }
    void pushLive(const QString &id, const char *author, const QString &text) { rig.pushLive(id, author, text); }

    ChatWindowRig rig;
    TestChatServer &server = rig.server;
    std::shared_ptr<KeychainSecureStorage> &keyring = rig.keyring;
};

TEST_P(ChatWindow, BubblesErrorNoticeAndIntro)
{
    QJsonArray messages;
    for (int i = 0; i < 6; ++i) {
        messages.append(QJsonObject{{"message_id", QStringLiteral("m%1").arg(i)},
                                    {"author_type", i % 2 ? "user" : "support"},
                                    {"body",
                                     i == 4 ? QStringLiteral("A longer answer from support that wraps onto "
                                                             "several lines to show how bubbles grow.")
                                            : QStringLiteral("Message %1").arg(i)}});
    }
    server.onJoin = {chatSnapshot(messages)};
    SupportChatScreenState *chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->mode() == "list"; }, 5000));
    QTest::qWait(300);
    // Own messages at the end edge, support's at the start edge.
    const QPointF own = centreOf("ownBubble"), theirs = centreOf("supportBubble");
    if (language() == "ar")
        EXPECT_LT(own.x(), theirs.x());
    else
        EXPECT_GT(own.x(), theirs.x());
    shot(shotName("chat_bubbles"));
    {
        const auto nodes = accessibleNodes(view.get());
        EXPECT_TRUE(accessibleTreeSound(nodes, "chat " + language()));
        const AccessibleNode *input = nodeOf(nodes, "supportChatInput");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->role, QAccessible::EditableText);
        EXPECT_FALSE(input->name.isEmpty());
    }

    server.push(R"({"type":"error","message":"Support is offline right now"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->errorText() == "Support is offline right now"; }, 3000));
    EXPECT_TRUE(find("supportChatComposerError")->isVisible());
    EXPECT_FALSE(find("supportChatIntroError")->isVisible());
    shot(shotName("chat_error"));

    // The conversation emptied: the intro.
    server.push(R"({"type":"snapshot","messages":[]})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->mode() == "intro"; }, 3000));
    shot(shotName("chat_intro"));
}

// A burst of pushed messages adds rows: the list ends at the last one, with
// bubbles made only for what is in view. A refused send after it shows its
// notice beside the composer, not at the far top of the list, and the Send
// tooltip goes with the click.
TEST_P(ChatWindow, ABurstEndsAtTheLastMessageAndARefusedSendShowsBesideTheComposer)
{
    SupportChatScreenState *chat = nullptr;
    QQuickItem *list = openOverHistory(40, &chat);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 300; ++i) {
        const QString text = i == 299 ? QStringLiteral("The last of the burst") : QStringLiteral("Burst %1").arg(i);
        pushLive(QStringLiteral("b%1").arg(i), "support", text);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastRowInView(list, 340); }, 10000));
    // Bubbles for the rows in view and the list's cache, not one per message.
    int bubbles = 0;
    for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems())
        bubbles += item->objectName() == QLatin1String("chatMessage");
    EXPECT_LT(bubbles, 60);
    shot(shotName("chat_after_burst"));

    server.onMessage = [](const QJsonObject &frame) -> QList<QByteArray> {
        return {QJsonDocument(QJsonObject{{"type", "message"},
                                          {"success", false},
                                          {"message", "Message is too long"},
                                          {"client_message_id", frame.value("client_message_id")}})
                    .toJson(QJsonDocument::Compact)};
    };
    QQuickItem *input = find("supportChatInput");
    input->setProperty("text", QStringLiteral("Will this arrive?"));
    QObject *tip = toolTipOf(find("supportChatSend"));
    ASSERT_NE(tip, nullptr);
    const QPoint send = centreOf("supportChatSend").toPoint();
    // From elsewhere: a move to where the pointer already is delivers nothing.
    QTest::mouseMove(view.get(), send - QPoint(120, 120));
    QTest::mouseMove(view.get(), send);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }, 3000));
    click(send);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->errorText() == "Message is too long"; }, 5000));
    QTest::qWait(900);
    EXPECT_FALSE(tip->property("visible").toBool()) << "the tooltip came back over the list";

    QQuickItem *notice = find("supportChatComposerError");
    ASSERT_TRUE(notice->isVisible());
    const QRectF noticeRect = notice->mapRectToScene(notice->boundingRect());
    const QRectF inputRect = input->mapRectToScene(input->boundingRect());
    EXPECT_TRUE(QRectF(QPointF(0, 0), view->size()).contains(noticeRect));
    EXPECT_LE(noticeRect.bottom(), inputRect.top());
    EXPECT_GT(noticeRect.top(), list->mapRectToScene(list->boundingRect()).top());
    EXPECT_EQ(input->property("text").toString(), "Will this arrive?");
    EXPECT_TRUE(lastRowInView(list, 340));
    shot(shotName("chat_send_refused"));
}

// The chat opens with the keys in its composer; Send waits for a message;
// each bubble reads with its author.
TEST_P(ChatWindow, TheComposerHasTheKeysAndSendWaitsForAMessage)
{
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    server.onJoin = {QJsonDocument(QJsonObject{{"type", "snapshot"},
                                               {"messages",
                                                QJsonArray{chatMessage("m1", "support", "Hello"),
                                                           chatMessage("m2", "user", "Hi there")}}})
                         .toJson()};
    SupportChatScreenState *chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->mode() == "list" && find("chatMessage"); }, 5000));
    QQuickItem *input = find("supportChatInput");
    QQuickItem *send = find("supportChatSend");
    EXPECT_EQ(view->activeFocusItem(), input);
    EXPECT_FALSE(send->isEnabled());
    type(QStringLiteral("  "));
    EXPECT_FALSE(send->isEnabled());
    type(QStringLiteral("Thanks"));
    EXPECT_TRUE(send->isEnabled());

    const auto nodes = accessibleNodes(view.get());
    QStringList bubbles;
    for (const AccessibleNode &node : nodes) {
        if (node.object && node.object->objectName() == QLatin1String("chatMessage"))
            bubbles << node.name;
    }
    EXPECT_EQ(bubbles,
              (QStringList{support_texts::messageFromSupport.current().arg("Hello"),
                           support_texts::messageFromYou.current().arg("Hi there")}));
    EXPECT_TRUE(accessibleTreeSound(nodes, "chat " + language()));
    // The list's and the composer's scroll bars move with their views: no
    // Tab stop, and no node a tool could focus.
    for (const AccessibleNode &node : nodes) {
        if (node.role == QAccessible::ScrollBar) {
            EXPECT_FALSE(node.state.focusable) << node.describe();
        }
    }
    KeyboardWalk walk;
    EXPECT_TRUE(keyboardReachable(view.get(), *host(), "chat " + language(), &walk));
    for (QQuickItem *stop : walk.tabStops)
        EXPECT_FALSE(stop->inherits("QQuickScrollBar")) << describe(stop).toStdString();
    input->setProperty("text", QString());
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(reportsDisabled(accessibleNodes(view.get()), "supportChatSend"));
}

// A flood of messages and scrolling through it print no QML warning; the first
// and the last bubble keep the list's 12 px from its top and from the composer.
TEST_P(ChatWindow, AFloodAndScrollingPrintNoWarningAndTheEndsKeepTheirSpace)
{
    PrintedWarnings warnings;
    QQuickItem *list = openOverHistory(40);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 200; ++i)
        pushLive(QStringLiteral("f%1").arg(i), i % 4 ? "support" : "user", QStringLiteral("Flood %1").arg(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastRowInView(list, 240); }, 10000));
    QTest::qWait(300);

    const auto rowRect = [&](int index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        QQuickItem *bubble = row ? row->childItems().value(0) : nullptr;
        return bubble ? bubble->mapRectToScene(bubble->boundingRect()) : QRectF();
    };
    QQuickItem *composer = find("supportChatComposer");
    ASSERT_NE(composer, nullptr);
    // The last bubble's gap to the composer once the scroll to the end has settled.
    const auto gapBelow = [&](int last) {
        const QRectF bubble = rowRect(last);
        return bubble.isNull() ? -1.0 : composer->mapToScene(QPointF(0, 0)).y() - bubble.bottom();
    };
    QTest::qWaitFor([&] { return list->property("atYEnd").toBool() && std::abs(gapBelow(239) - 12) <= 1; }, 3000);
    EXPECT_NEAR(gapBelow(239), 12, 1);
    shot(shotName("chat_flood_end"));

    // Up to the start a screen at a time, then back to the end.
    const qreal step = list->height();
    for (int screens = 0; screens < 200 && !list->property("atYBeginning").toBool(); ++screens) {
        const qreal start = list->property("originY").toReal() - list->property("topMargin").toReal();
        list->setProperty("contentY", std::max(start, list->property("contentY").toReal() - step));
        QTest::qWait(16);
    }
    ASSERT_TRUE(list->property("atYBeginning").toBool());
    QTest::qWait(100);
    const QRectF first = rowRect(0);
    ASSERT_FALSE(first.isNull());
    EXPECT_NEAR(first.top() - list->mapToScene(QPointF(0, 0)).y(), 12, 1);
    // A new message brings the end back.
    pushLive(QStringLiteral("after"), "support", QStringLiteral("After the scroll"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastRowInView(list, 241); }, 5000));
    QTest::qWaitFor([&] { return list->property("atYEnd").toBool() && std::abs(gapBelow(240) - 12) <= 1; }, 3000);
    EXPECT_NEAR(gapBelow(240), 12, 1);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

// The composer grows a line at a time up to four; the fifth line makes it scroll.
TEST_P(ChatWindow, TheComposerGrowsToFourLinesThenScrolls)
{
    server.onJoin = {R"({"type":"snapshot","messages":[]})"};
    SupportChatScreenState *chat = openChat();
    ASSERT_NE(chat, nullptr);
    QQuickItem *input = find("supportChatInput");
    QQuickItem *field = input->parentItem();
    while (field && field->metaObject()->indexOfProperty("contentHeight") < 0)
        field = field->parentItem();
    ASSERT_NE(field, nullptr);
    QList<qreal> heights;
    for (int lines = 1; lines <= 6; ++lines) {
        QStringList text;
        for (int line = 1; line <= lines; ++line)
            text << QStringLiteral("%1 %2").arg(support_texts::messageHint.current()).arg(line);
        input->setProperty("text", text.join('\n'));
        QTest::qWait(50);
        heights << field->height();
        if (lines == 5) {
            EXPECT_GT(input->height(), field->height() + 1) << "the fifth line scrolls";
        }
    }
    for (int line = 1; line < 4; ++line)
        EXPECT_GT(heights[line], heights[line - 1] + 5) << "grows at line " << line + 1;
    EXPECT_EQ(heights[4], heights[3]);
    EXPECT_EQ(heights[5], heights[3]);
}

TEST_P(ChatWindow, AMessageFromOutsideIsShownAsTyped)
{
    server.onJoin = {QJsonDocument(QJsonObject{{"type", "snapshot"},
                                               {"messages", QJsonArray{chatMessage("m1", "support", kMarkup)}}})
                         .toJson()};
    SupportChatScreenState *chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("chatMessageText") != nullptr; }, 5000));
    expectShownAsTyped(find("chatMessageText"), kMarkup);
    server.push(QJsonDocument(QJsonObject{{"type", "error"}, {"message", kMarkup}}).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->errorText() == kMarkup; }, 3000));
    QTest::qWait(50);
    expectShownAsTyped(find("supportChatComposerError")->findChild<QQuickItem *>("supportChatErrorText"), kMarkup);
}

TEST_P(ChatWindow, WithoutASessionTheIntroTellsWhy)
{
    clearSessionEntries(*keyring);
    SupportChatScreenState *chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->mode() == "intro" && !chat->errorText().isEmpty(); }, 5000));
    EXPECT_EQ(chat->errorText(), support_texts::chatNeedsSession.current());
    EXPECT_TRUE(find("supportChatIntroError")->isVisible());
    EXPECT_FALSE(find("supportChatComposerError")->isVisible());
    EXPECT_EQ(server.connections(), 0);
    shot(shotName("chat_no_session"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ChatWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace

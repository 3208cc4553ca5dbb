// The support area's screens in a real window under Xvfb, in en, ru, zh and ar:
// the version gate (required screen, banner, the update button busy at 50 %),
// the support contacts panel (loading, built-in contacts, the bot button) and
// the support chat (bubbles, error notice, intro) against its TLS peer.
// Screenshots go to build/artifacts/.
#include "common/accessibility_walk.h"
#include "common/session_test_support.h"
#include "common/deferred_ui_host.h"
#include "common/private_keyring.h"
#include "common/quick_item_checks.h"
#include "common/quick_window.h"
#include "common/test_chat_server.h"
#include "test_https_server.h"

#include "backend/client_version_policy_service.h"
#include "backend/version_gate.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "support/update/client_version_gate_state.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/contacts/support_info.h"
#include "support/support_routes.h"
#include "ui/quick_ui_host.h"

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

const std::string kPolicy = "/usermanager.UserManager/GetClientVersionPolicy";

GetClientVersionPolicyResponse decided(usermanager::ClientVersionPolicyDecision decision, const QString &updateUrl = {},
                                       const char *supportUrl = "")
{
    GetClientVersionPolicyResponse response;
    response.set_decision(decision);
    response.set_update_url(updateUrl.toStdString());
    response.set_support_url(supportUrl);
    return response;
}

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
        server.enqueue(kPolicy, ScriptedAnswer::reply(response));
        runSync(policy.refresh(true));
        QTest::qWait(50);
    }

    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    ClientVersionPolicyService policy{{&api, [] { return QString(); }, &Clock::system(), [] { return false; }}};
    AppLifecycleSource lifecycle;
    DeferredUiHost<QuickUiHost> deferred;
    TestHttpsServer downloads;
    ScopedScreenServices<ClientVersionGateServices> services{[this] {
        ClientVersionGateServices s;
        s.policy = &policy;
        s.signedIn = [] { return true; };
        s.logout = [] {};
        s.openLink = [](QString) -> QCoro::Task<bool> { co_return true; };
        s.sendReport = []() -> QCoro::Task<> { co_return; };
        LinuxSelfUpdateOptions options;
        options.limits.artifactStallTimeout = 600s;
        s.platform = linuxSelfUpdatePlatform(options);
        s.ui = &deferred;
        s.lifecycle = &lifecycle;
        return s;
    }};
    ClientVersionGateState *state = nullptr;
};

TEST_P(GateWindow, RequiredScreenBannerAndTheBusyButton)
{
    const int made = view->rootObject()->property("applicationsMade").toInt();
    EXPECT_EQ(made, 1);
    ASSERT_NE(find("standInApplication"), nullptr);

    // Blocked with a support link, signed in; a page that was open goes.
    host()->open(QStringLiteral("test.page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("plainPage") != nullptr; }, 3000));
    publish(decided(usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED, QStringLiteral("https://example.com/dl"),
                    "https://example.com/help"));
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

    // Soft update with no link: the banner's button is disabled; the application is made anew.
    publish(decided(usermanager::CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE));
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
    publish(decided(usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED,
                    downloads.url("/desktop-update.json").toString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("updateRequiredScreen") != nullptr; }, 3000));
    ASSERT_NE(state->updateAction(), nullptr);
    state->updateAction()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->updateAction()->buttonText().endsWith("50%"); }, 10000));
    EXPECT_FALSE(find("updateButton")->isEnabled());
    EXPECT_TRUE(reportsDisabled(accessibleNodes(view.get()), "updateButton"));
    EXPECT_TRUE(find("updateStatusLine")->isVisible());
    shot(shotName("required_busy_50"));

    // Supported again: a new application below, nothing of the gate left.
    publish(decided(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("standInApplication") != nullptr; }, 3000));
    EXPECT_EQ(view->rootObject()->property("applicationsMade").toInt(), 3);
    EXPECT_EQ(find("updateRequiredScreen"), nullptr);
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

INSTANTIATE_TEST_SUITE_P(Languages, ContactsWindow, ::testing::Values("en", "ru", "zh", "ar"));

class ChatWindow : public SupportWindow {
protected:
    void SetUp() override
    {
        SupportWindow::SetUp();
        keyring = privateKeyring();
        clearSessionEntries(*keyring);
        runSync(keyring->write(QStringLiteral("grpc_access_token"), QStringLiteral("window-token")));
        ASSERT_TRUE(load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/ContactsWindow.qml")));
    }
    void TearDown() override
    {
        clearSessionEntries(*keyring);
        SupportWindow::TearDown();
    }
    SupportChatScreenState *openChat()
    {
        const RouteHandle route = host()->open(support_routes::chat);
        QQuickItem *screen = host()->contentOf(route);
        return screen ? screen->property("state").value<SupportChatScreenState *>() : nullptr;
    }

    std::shared_ptr<KeychainSecureStorage> keyring;
    TestChatServer server;
    BackendApi api;
    ScopedScreenServices<SupportChatServices> services{[this] { return SupportChatServices{&api, server.url(), {}}; }};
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
    server.onJoin = {QJsonDocument(QJsonObject{{"type", "snapshot"}, {"messages", messages}}).toJson()};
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
    EXPECT_TRUE(find("supportChatError")->isVisible());
    shot(shotName("chat_error"));

    // The conversation emptied: the intro.
    server.push(R"({"type":"snapshot","messages":[]})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->mode() == "intro"; }, 3000));
    shot(shotName("chat_intro"));
}

TEST_P(ChatWindow, WithoutASessionTheIntroTellsWhy)
{
    clearSessionEntries(*keyring);
    SupportChatScreenState *chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->mode() == "intro" && !chat->errorText().isEmpty(); }, 5000));
    EXPECT_TRUE(chat->errorText().endsWith("support chat requires an active session"));
    EXPECT_EQ(server.connections(), 0);
    shot(shotName("chat_no_session"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ChatWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace

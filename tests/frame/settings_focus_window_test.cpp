// The settings screen and what it opens, driven by real key clicks in the four
// languages: Tab through the screen keeps each focused control inside the
// visible viewport; the bug-report sheet and the chat, opened from the
// keyboard, take the keys (Space and Enter open nothing more, one chat socket),
// Tab and Shift+Tab stay inside the sheet, Escape closes it and the focus is
// back on "Report a bug"; the chat sends with Ctrl+Enter, Enter breaks the line;
// the diagnostics overlay holds the keys and Escape cancels its run.
#include "common/session_test_support.h"
#include "billing/devices/devices_panel_state.h"

#include "core/screen_services.h"
#include "frame/settings_screen_state.h"
#include "frame/vpn_app_state.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/report/diagnostics_texts.h"
#include "support/report/support_reports_state.h"
#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include "common/focus_checks.h"
#include "common/keyboard_walk.h"
#include "common/language_window.h"
#include "common/private_keyring.h"
#include "common/quick_item_checks.h"
#include "common/settings_report_rig.h"
#include "common/test_chat_server.h"
#include "test_https_server.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

namespace tavin {
namespace {

using namespace test;

const std::string kManifest = "/usermanager.UserManager/GetDiagnosticProbeManifest";
const std::string kUpload = "/usermanager.UserManager/UploadDiagnosticReport";

class SettingsFocusWindow : public LanguageWindow, protected SettingsReportRig {
protected:
    static void SetUpTestSuite() { TestHttpsServer::trustTestCaByDefault(); }

    void SetUp() override
    {
        keyring = privateKeyring();
        clearSessionEntries(*keyring);
        runSync(keyring->write(QStringLiteral("grpc_access_token"), QStringLiteral("window-token")));
        registerFrameRoutes();
        openWindow(QStringLiteral(TAVIN_FRAME_TEST_QML "/ScreenWindow.qml"));
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void TearDown() override
    {
        LanguageWindow::TearDown();
        clearSessionEntries(*keyring);
    }

    // The settings page, settled.
    RouteHandle openSettings()
    {
        const RouteHandle route = host->open(ui_routes::settings);
        auto *reports = host->contentOf(route)->property("reportsState").value<SupportReportsState *>();
        EXPECT_TRUE(waitUntil(
            [&] {
                QQuickItem *chat = find("openSupportChatButton");
                return reports && reports->available() && chat && chat->isVisible();
            },
            5000));
        EXPECT_TRUE(layoutSettles(view.get()));
        return route;
    }

    // Moves the keyboard to `opener`, presses Space and waits for one more route.
    bool openFromKeyboard(const char *opener)
    {
        const int before = host->routeCount();
        QQuickItem *button = find(QString::fromLatin1(opener));
        if (!button)
            return false;
        keyFocus(button);
        QTest::keyClick(view.get(), Qt::Key_Space);
        return waitUntil([&] { return host->routeCount() == before + 1; }, 15000) && layoutSettles(view.get());
    }

    std::shared_ptr<KeychainSecureStorage> keyring;
    TestChatServer chatServer;
    BackendApi chatApi;
    ScopedScreenServices<SettingsScreenServices> services{[this] { return settingsServices(host); }};
    SettingsSupportServices support{[this] { return host; }, &reports, &bugs};
    ScopedScreenServices<DevicesPanelServices> devices{[this] { return DevicesPanelServices::process(host); }};
    ScopedScreenServices<SupportChatServices> chat{[this] {
        return SupportChatServices{&chatApi, chatServer.url(), {}};
    }};
};

TEST_P(SettingsFocusWindow, TabKeepsEachFocusedControlInsideTheViewport)
{
    const RouteHandle settings = openSettings();
    QQuickItem *scroller = find("settingsScroller");
    ASSERT_NE(scroller, nullptr);
    QStringList visited;
    expectTabCyclesInside(view.get(), *host, settings.id(), 30, [&](QQuickItem *focus) {
        if (!scroller->isAncestorOf(focus))
            return;
        visited << describe(focus);
        EXPECT_TRUE(insideViewport(focus, scroller)) << describe(focus).toStdString();
    });
    // The walk reached the end of the screen, far below its first view.
    EXPECT_TRUE(visited.contains("sendReportButton")) << visited.join(',').toStdString();
    QQuickItem *last = find("sendReportButton");
    keyFocus(last);
    EXPECT_TRUE(insideViewport(last, scroller));
    shot(QStringLiteral("settings_focus_last_%1").arg(language));
}

// The keyboard walk over the settings screen, the bug report sheet and the
// chat: every actionable node shown in the top route is a Tab stop with its
// ring, and the tree reads sound (names, one Press, covered routes hidden).
TEST_P(SettingsFocusWindow, KeyboardAloneReachesEveryControlOfTheSettingsRoutes)
{
    chatServer.onJoin = {R"({"type":"snapshot","messages":[]})"};
    openSettings();
    EXPECT_TRUE(test::screenTreeSound(view.get(), *host, "settings " + language));
    test::KeyboardWalk walk;
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "settings " + language, &walk));
    EXPECT_GE(walk.tabStops.size(), 8u);

    ASSERT_TRUE(openFromKeyboard("reportBugButton"));
    ASSERT_NE(routeHolding(view.get(), *host, "bugReportForm"), 0u);
    EXPECT_TRUE(test::screenTreeSound(view.get(), *host, "bug report " + language));
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "bug report " + language));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 1; }, 3000));

    ASSERT_TRUE(openFromKeyboard("openSupportChatButton"));
    ASSERT_NE(routeHolding(view.get(), *host, "supportChatInput"), 0u);
    EXPECT_TRUE(test::screenTreeSound(view.get(), *host, "chat " + language));
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "chat " + language));
}

TEST_P(SettingsFocusWindow, TheBugReportSheetHoldsTheKeysUntilEscapeGivesThemBack)
{
    const RouteHandle settings = openSettings();
    ASSERT_TRUE(openFromKeyboard("reportBugButton"));
    const quint64 sheet = routeHolding(view.get(), *host, "bugReportForm");
    ASSERT_NE(sheet, 0u);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), sheet);

    // No second sheet; nothing pressed on the page behind.
    pressActivationKeys(view.get());
    EXPECT_EQ(host->routeCount(), 2);

    const QSet<QQuickItem *> visited = expectTabCyclesInside(view.get(), *host, sheet);
    EXPECT_TRUE(visited.contains(find("bugReportDescriptionField")));
    EXPECT_TRUE(visited.contains(find("bugReportSend")));
    EXPECT_EQ(host->routeCount(), 2);
    EXPECT_TRUE(host->contentOf(settings)->isVisible());
    // Tab leaves the description as typed.
    keyFocus(find("bugReportDescriptionField"));
    type(QStringLiteral("froze"));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(find("bugReportDescriptionField")->property("text").toString(), "froze");

    shot(QStringLiteral("bug_report_focus_%1").arg(language));

    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 1; }, 3000));
    EXPECT_EQ(focusedItem(view.get()), find("reportBugButton"));
    EXPECT_TRUE(find("reportBugButton")->property("visualFocus").toBool());
}

TEST_P(SettingsFocusWindow, TheChatOpensOnceAndSendsWithCtrlEnter)
{
    chatServer.onJoin = {R"({"type":"snapshot","messages":[]})"};
    chatServer.onMessage = [this](const QJsonObject &frame) -> QList<QByteArray> {
        return {TestChatServer::acknowledgement(frame, QStringLiteral("m-%1").arg(chatServer.received().size()))};
    };
    openSettings();
    ASSERT_TRUE(openFromKeyboard("openSupportChatButton"));
    const quint64 chatRoute = routeHolding(view.get(), *host, "supportChatInput");
    ASSERT_NE(chatRoute, 0u);
    // The composer has the keys: Space and Enter type into it, nothing more opens.
    QQuickItem *input = find("supportChatInput");
    EXPECT_EQ(focusedItem(view.get()), input);
    pressActivationKeys(view.get());
    EXPECT_TRUE(waitUntil([&] { return chatServer.connections() == 1; }, 15000));
    EXPECT_EQ(host->routeCount(), 2);
    EXPECT_EQ(chatServer.connections(), 1);
    ASSERT_TRUE(waitUntil([&] { return chatServer.received().size() == 1; }, 5000)); // the join
    EXPECT_EQ(input->property("text").toString(), " \n\n");
    input->setProperty("text", QString());

    // Enter breaks the line; Tab leaves the field without typing; Ctrl+Enter sends.
    keyFocus(input);
    type(QStringLiteral("Hi"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    type(QStringLiteral("there"));
    EXPECT_EQ(input->property("text").toString(), "Hi\nthere");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_NE(focusedItem(view.get()), input);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), chatRoute);
    EXPECT_EQ(input->property("text").toString(), "Hi\nthere");
    keyFocus(input);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return chatServer.received().size() == 2; }, 5000));
    EXPECT_EQ(chatServer.received().last().value("body").toString(), "Hi\nthere");
    ASSERT_TRUE(waitUntil([&] { return input->property("text").toString().isEmpty(); }, 3000));
    // Ctrl+Enter on the keypad too.
    type(QStringLiteral("Again"));
    QTest::keyClick(view.get(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(waitUntil([&] { return chatServer.received().size() == 3; }, 5000));
    EXPECT_EQ(chatServer.received().last().value("body").toString(), "Again");
    EXPECT_EQ(chatServer.connections(), 1);
}

// The diagnostics overlay is a route over the settings page: while it shows,
// Tab and Space reach nothing behind it (leak protection stays as it was),
// Escape cancels the run as its Cancel does, and nothing is uploaded after.
TEST_P(SettingsFocusWindow, TheDiagnosticsOverlayHoldsTheKeysAndEscapeCancelsTheRun)
{
    const RouteHandle settings = openSettings();
    QPointer<SupportReportsState> reports =
        host->contentOf(settings)->property("reportsState").value<SupportReportsState *>();
    ASSERT_NE(reports, nullptr);
    QPointer<QQuickItem> leak = find("killSwitch");
    ASSERT_NE(leak, nullptr);
    const bool leakShown = leak->property("checked").toBool();
    const bool leakStored = stores.killSwitch;

    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    auto hold = std::make_shared<Hold>();
    server.enqueue(kManifest, ScriptedAnswer::reply(manifest).heldBy(hold));
    usermanager::UploadDiagnosticReportResponse uploaded;
    uploaded.set_success(true);
    server.enqueue(kUpload, ScriptedAnswer::reply(uploaded));

    QQuickItem *sendReport = find("sendReportButton");
    ASSERT_NE(sendReport, nullptr);
    keyFocus(sendReport);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return reports->reportSending(); }, 3000));
    ASSERT_TRUE(layoutSettles(view.get()));
    const quint64 overlay = routeHolding(view.get(), *host, "diagnosticReportProgressSheet");
    EXPECT_NE(overlay, settings.id());
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), overlay);
    shot(QStringLiteral("diagnostics_overlay_route_%1").arg(language));

    // Space on every Tab stop but Cancel.
    QQuickItem *cancel = find("diagnosticReportCancelButton");
    pressActivationKeys(view.get());
    const QSet<QQuickItem *> visited = expectTabCyclesInside(view.get(), *host, overlay, 6, [&](QQuickItem *focus) {
        if (focus != cancel)
            QTest::keyClick(view.get(), Qt::Key_Space);
    });
    EXPECT_TRUE(visited.contains(cancel));
    EXPECT_EQ(leak->property("checked").toBool(), leakShown);
    EXPECT_EQ(stores.killSwitch, leakStored);
    EXPECT_TRUE(reports->reportSending());

    // Escape: the overlay goes with the run, the settings page stays.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return host->routeCount() == 1; }, 15000));
    EXPECT_TRUE(host->isTopRoute(settings));
    hold->release();
    EXPECT_TRUE(waitUntil([&] { return !reports->reportSending(); }, 15000));
    EXPECT_EQ(callsTo(server, kManifest), 1u);
    EXPECT_EQ(callsTo(server, kUpload), 0u);
    EXPECT_EQ(stores.killSwitch, leakStored);
    ASSERT_TRUE(reports);
    EXPECT_FALSE(reports->reportSending());
    EXPECT_TRUE(reports->reportCancelRequested());
    EXPECT_EQ(host->snackText(), diagnostics_texts::reportCancelled.in(currentAppLocalizations()));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsFocusWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin

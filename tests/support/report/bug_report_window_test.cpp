// The bug report sheet over the settings screen in a real window under Xvfb,
// in en, ru, zh and ar (mirrored), filing against the local TLS backend: the
// draft kept across Cancel, a refusal shown in the form, the sending look,
// and an empty sheet after a report was filed. Screenshots go to build/artifacts/.
#include "common/session_test_support.h"
#include "billing/devices/devices_panel_state.h"

#include "core/screen_services.h"
#include "frame/settings_screen_state.h"
#include "frame/vpn_app_state.h"
#include "settings/appearance_settings.h"
#include "settings/shared_texts.h"
#include "support/report/bug_report_texts.h"
#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include "common/control_checks.h"
#include "common/accessibility_walk.h"
#include "common/language_window.h"
#include "common/quick_item_checks.h"
#include "common/settings_report_rig.h"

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

const std::string kBugReport = "/usermanager.UserManager/CreateBugReport";

class BugReportWindow : public LanguageWindow, protected SettingsReportRig {
protected:
    void SetUp() override
    {
        registerFrameRoutes();
        openWindow(QStringLiteral(TAVIN_FRAME_TEST_QML "/ScreenWindow.qml"));
    }

    QQuickItem *item(const char *name) const { return find(QString::fromLatin1(name)); }
    QString textOf(const char *name) const { return item(name)->property("text").toString(); }

    // Presses the support section's "Report a bug" and waits for the sheet.
    BugReportFormState *openSheet(SupportReportsState *settings)
    {
        const int before = host->routeCount();
        QQuickItem *button = item("reportBugButton");
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        QMetaObject::invokeMethod(button, "clicked");
        if (!QTest::qWaitFor([&] { return host->routeCount() == before + 1 && item("bugReportForm"); }, 15000)
            || !layoutSettles(view.get()))
            return nullptr;
        return settings->bugReportForm();
    }

    void typeInto(const char *field, const QString &text)
    {
        QQuickItem *input = item(field);
        input->forceActiveFocus(Qt::MouseFocusReason);
        type(text);
    }

    ScopedScreenServices<SettingsScreenServices> services{[this] { return settingsServices(host); }};
    SettingsSupportServices support{[this] { return host; }, &reports, &bugs};
    // The settings screen's devices panel over the process's session.
    ScopedScreenServices<DevicesPanelServices> devices{[this] { return DevicesPanelServices::process(host); }};
};

TEST_P(BugReportWindow, DraftRefusalSendingAndFiled)
{
    const AppLocalizations &l = currentAppLocalizations();
    const RouteHandle settingsRoute = host->open(ui_routes::settings);
    QQuickItem *screen = host->contentOf(settingsRoute);
    ASSERT_NE(screen, nullptr);
    auto *settings = screen->property("reportsState").value<SupportReportsState *>();
    ASSERT_NE(settings, nullptr);

    BugReportFormState *form = openSheet(settings);
    ASSERT_NE(form, nullptr);
    // English everywhere but in Russian; Cancel in the interface language.
    EXPECT_EQ(textOf("bugReportTitle"), bug_report_texts::title.in(l));
    EXPECT_EQ(textOf("bugReportCancel"), shared_texts::cancel.in(l));
    EXPECT_EQ(textOf("bugReportSend"), bug_report_texts::send.in(l));
    EXPECT_EQ(textOf("bugReportCategory"), bug_report_texts::categories[0].label.in(l));
    // A screen reader reads "Category combo box" and the value shown.
    const auto categoryRead = [&] {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item("bugReportCategory"));
        EXPECT_EQ(node->role(), QAccessible::ComboBox);
        EXPECT_EQ(node->text(QAccessible::Name), bug_report_texts::category.in(l));
        return node->text(QAccessible::Description);
    };
    EXPECT_EQ(categoryRead(), bug_report_texts::categories[0].label.in(l));
    if (language == "ar") {
        // Mirrored: the header reads from the right.
        const QRectF title = item("bugReportTitle")->mapRectToScene(QRectF(0, 0, 1, 1));
        const QRectF cancel = item("bugReportCancel")->mapRectToScene(QRectF(0, 0, 1, 1));
        EXPECT_LT(cancel.x(), title.x());
    }

    // Typed, then Cancel: the next sheet shows the same draft.
    typeInto("bugReportTitleField", QStringLiteral("App froze"));
    typeInto("bugReportDescriptionField", QStringLiteral("After connect"));
    click("bugReportCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1; }, 3000));
    EXPECT_EQ(settings->bugReportDraftTitle(), "App froze");
    form = openSheet(settings);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(textOf("bugReportTitleField"), "App froze");
    EXPECT_EQ(textOf("bugReportDescriptionField"), "After connect");

    // The category menu: "Payment" chosen.
    click("bugReportCategory");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return item("languageMenuEntry1") && menuRowsLaidOut(item("languageMenuEntry1")->parentItem()); }, 3000));
    click("languageMenuEntry1");
    EXPECT_EQ(form->category(), "payment");
    EXPECT_EQ(settings->bugReportDraftCategory(), "payment");
    EXPECT_EQ(textOf("bugReportCategory"), bug_report_texts::categories[1].label.in(l));
    EXPECT_EQ(categoryRead(), bug_report_texts::categories[1].label.in(l));

    // Refused without a message.
    usermanager::CreateBugReportResponse refused;
    refused.set_success(false);
    refused.set_error_code("rate_limited");
    server.enqueue(kBugReport, ScriptedAnswer::reply(refused));
    click("bugReportSend");
    ASSERT_TRUE(QTest::qWaitFor([&] { return textOf("bugReportError") == "Bug report submission failed"; }, 5000));
    EXPECT_TRUE(item("bugReportError")->isVisible());
    ASSERT_EQ(callsTo(server, kBugReport), 1u);
    EXPECT_EQ(callsOf(server, kBugReport)[0].request<usermanager::CreateBugReportRequest>().category(), "payment");
    shot(QStringLiteral("bug_report_error_%1").arg(language));

    // Sending: the button's ring and text, the fields and Cancel off.
    auto hold = std::make_shared<Hold>();
    usermanager::CreateBugReportResponse filed;
    filed.set_success(true);
    filed.set_ticket_key("BUG-7");
    server.enqueue(kBugReport, ScriptedAnswer::reply(filed).heldBy(hold));
    click("bugReportSend");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->sending() && item("bugReportSendingRing"); }, 3000));
    EXPECT_EQ(textOf("bugReportSend"), bug_report_texts::sending.in(l));
    EXPECT_FALSE(item("bugReportTitleField")->isEnabled());
    EXPECT_FALSE(item("bugReportCancel")->isEnabled());
    EXPECT_TRUE(item("bugReportError")->property("text").toString().isEmpty());
    shot(QStringLiteral("bug_report_sending_%1").arg(language));

    hold->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1 && !settings->bugReportSending(); }, 5000));
    EXPECT_EQ(host->snackText(), bug_report_texts::created.in(l).arg(isolated("BUG-7")));
    EXPECT_EQ(settings->bugReportDraftTitle(), "");
    EXPECT_EQ(settings->bugReportDraftDescription(), "");
    EXPECT_EQ(settings->bugReportDraftCategory(), "connection");

    form = openSheet(settings);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(textOf("bugReportTitleField"), "");
    EXPECT_EQ(textOf("bugReportDescriptionField"), "");
    EXPECT_EQ(form->category(), "connection");
}

// The sheet's controls all have names; while sending, Send ("Sending...")
// reads as disabled and busy and the fields as disabled.
TEST_P(BugReportWindow, AnAssistiveToolReadsTheSheetAndItsSendingState)
{
    const RouteHandle settingsRoute = host->open(ui_routes::settings);
    auto *settings = host->contentOf(settingsRoute)->property("reportsState").value<SupportReportsState *>();
    ASSERT_NE(settings, nullptr);
    BugReportFormState *form = openSheet(settings);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(accessibleTreeSound(item("bugReportForm"), "bug report " + language));

    typeInto("bugReportTitleField", QStringLiteral("App froze"));
    typeInto("bugReportDescriptionField", QStringLiteral("After connect"));
    auto hold = std::make_shared<Hold>();
    usermanager::CreateBugReportResponse filed;
    filed.set_success(true);
    server.enqueue(kBugReport, ScriptedAnswer::reply(filed).heldBy(hold));
    click("bugReportSend");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->sending(); }, 3000));
    const auto nodes = accessibleNodes(item("bugReportForm"));
    EXPECT_TRUE(accessibleTreeSound(nodes, "bug report sending " + language));
    for (const char *control : {"bugReportSend", "bugReportCancel", "bugReportTitleField", "bugReportDescriptionField"})
        EXPECT_TRUE(reportsDisabled(nodes, QString::fromLatin1(control)));
    EXPECT_TRUE(nodeOf(nodes, "bugReportSend")->state.busy);
    hold->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->bugReportSending(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Languages, BugReportWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin

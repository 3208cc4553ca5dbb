// The device-limit dialog, a held dialog over the sign-in page, with real key
// clicks in the four languages: it takes the focus from the page's chip, Space
// and Enter press nothing behind it, Tab and Shift+Tab stay inside it, Escape
// does not close it, and its Cancel pressed from the keyboard gives the focus
// back to the chip.
#include "accounts/sign_in_flows_rig.h"
#include "common/focus_checks.h"
#include "common/language_window.h"

#include "accounts/device_limit/device_limit_dialog_state.h"
#include "accounts/sign_in/auth_gate_flows.h"
#include "accounts/accounts_routes.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

class DeviceLimitFocusWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openWindow(QStringLiteral(TAVIN_ACCOUNTS_TEST_QML "/FlowsWindow.qml")));
        registerAccountsRoutes();
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    QQuickItem *item(const char *name) const { return findItem(view->rootObject(), QString::fromLatin1(name)); }
};

QCoro::Task<> runDialog(std::optional<bool> *out, SessionController *session, UiHost *ui, PendingDeviceLimit pending)
{
    *out = co_await showDeviceLimitDialog(*session, ui, std::move(pending));
}

TEST_P(DeviceLimitFocusWindow, TheHeldDialogKeepsTheKeysUntilItsCancel)
{
    SessionHarness h(signedOutStore());
    ASSERT_TRUE(h.controller.capturePendingDeviceLimit("login_password", "neo", AuthGateStatus::unauthenticated, false,
                                                       twoDevicesOverTheLimit()));
    QQuickItem *chip = item("chip_0");
    ASSERT_NE(chip, nullptr);
    keyFocus(chip);
    ASSERT_EQ(focusedItem(view.get()), chip);

    std::optional<bool> result;
    runDialog(&result, &h.controller, host, *h.controller.pendingDeviceLimit());
    ASSERT_EQ(host->routeCount(), 1);
    ASSERT_TRUE(layoutSettles(view.get()));
    const quint64 dialog = routeHolding(view.get(), *host, "deviceLimitDialog");
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), dialog);

    pressActivationKeys(view.get());
    EXPECT_EQ(host->routeCount(), 1);
    EXPECT_FALSE(result.has_value());

    const QSet<QQuickItem *> visited = expectTabCyclesInside(view.get(), *host, dialog);
    // A device row is reached (its radio button).
    QQuickItem *firstRow = item("deviceRow_0");
    EXPECT_TRUE(std::any_of(visited.cbegin(), visited.cend(),
                            [&](QQuickItem *v) { return v == firstRow || firstRow->isAncestorOf(v); }));
    EXPECT_TRUE(visited.contains(item("deviceLimitCancel")));

    // Held: Escape leaves it open with the focus inside.
    // Nothing may close: on a loaded machine a close would have begun within this.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTest::qWait(300);
    EXPECT_EQ(host->routeCount(), 1);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), dialog);

    keyFocus(item("deviceLimitCancel"));
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(*result);
    EXPECT_EQ(host->routeCount(), 0);
    EXPECT_EQ(focusedItem(view.get()), chip);
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceLimitFocusWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin::test

// The payment sheet over the account page with real key clicks, in the four
// languages: the sheet opened from the keyboard takes the keys (Space and
// Enter open nothing more), Tab and Shift+Tab stay inside it and never reach
// the page behind, Escape closes it and the focus is back on "Top up".
#include "billing/account/account_page_rig.h"

#include "billing/account/account_screen_state.h"
#include "billing/billing_routes.h"

#include "core/screen_services.h"
#include "ui/ui_routes.h"

#include "common/focus_checks.h"
#include "common/language_window.h"

#include <QQuickItem>

namespace tavin {
namespace {

class PaymentSheetFocusWindow : public test::LanguageWindow, protected test::AccountPageRig {
protected:
    void SetUp() override
    {
        registerBillingRoutes();
        signIn();
        openWindow(QStringLiteral(TAVIN_BILLING_TEST_QML "/BillingWindow.qml"), true);
        test::drainEvents();
    }

    void TearDown() override
    {
        test::LanguageWindow::TearDown();
        settle();
    }

    ScopedScreenServices<AccountScreenServices> services{[this] { return accountServices(host); }};
};

TEST_P(PaymentSheetFocusWindow, TheTopUpSheetHoldsTheKeysUntilEscapeGivesThemBack)
{
    const RouteHandle page = host->open(ui_routes::account);
    ASSERT_TRUE(test::waitUntil([&] { return find("balanceCard") != nullptr; }));
    QQuickItem *topUp = find("accountTopUpButton");
    ASSERT_NE(topUp, nullptr);
    test::keyFocus(topUp);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return host->routeCount() == 2 && find("paymentSheet"); }));
    const quint64 sheet = test::routeHolding(view.get(), *host, "paymentSheet");
    EXPECT_EQ(host->routeIdOf(test::focusedItem(view.get())), sheet);

    test::pressActivationKeys(view.get());
    test::drainEvents();
    EXPECT_EQ(host->routeCount(), 2);

    const AuthGateStatus status = h.controller().status();
    // Nothing of the page (Buy, Renew, the promo field, Log out, History) is reached.
    const QSet<QQuickItem *> visited = test::expectTabCyclesInside(view.get(), *host, sheet);
    EXPECT_GE(visited.size(), 2);
    EXPECT_EQ(host->routeCount(), 2);
    EXPECT_EQ(h.controller().status(), status);

    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return host->routeCount() == 1; }));
    EXPECT_TRUE(host->isTopRoute(page));
    EXPECT_EQ(test::focusedItem(view.get()), topUp);
}

INSTANTIATE_TEST_SUITE_P(Languages, PaymentSheetFocusWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin

// The account page in a real window under Xvfb, in the four languages, over a
// session of the TLS test server: the balance "—" with the payment error, a
// pull past the top that reloads it to "1 234,50 ₽", the security card, the
// balance buttons stacked at an inner width of 419 and side by side at 420,
// both arrival flags opening one payment sheet once, log-out leaving no route,
// and the security sheet's status turning stale on its own at ten minutes.
// Screenshots go to build/artifacts/.
#include "billing/account/account_page_rig.h"

#include "billing/account/account_screen_state.h"
#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/plans/subscription_texts.h"

#include "accounts/accounts_routes.h"
#include "accounts/security/security_texts.h"
#include "core/screen_services.h"
#include "settings/theme_palette.h"
#include "ui/ui_routes.h"

#include "common/keyboard_walk.h"
#include "common/language_window.h"
#include "common/shown_texts.h"
#include "common/stepping_monotonic_clock.h"

#include "ui/sweep_band.h"

#include <QQuickItem>

namespace tavin {
namespace {

using namespace std::chrono_literals;

// Each test runs against a server that first refuses the account call with this answer, so the
// page starts in its payment-error state, and a test that wants a balance scripts one before the
// page loads or reloads. The fixture registers the routes, signs in and opens the window; the
// tests then open the page as a route, find its items by object name and act on them with the
// mouse, the keys or a stepped clock. Loads and layout run on the event loop, so results are
// polled for rather than read straight after an action.
paymentgateway::GetMyAccountResponse refusedAccount()
{
    paymentgateway::GetMyAccountResponse refused;
    refused.set_success(false);
    refused.set_error_code("payment_service_unavailable");
    return refused;
}

class AccountPageWindow : public test::LanguageWindow, protected test::AccountPageRig {
protected:
    void SetUp() override
    {
        registerBillingRoutes();
        registerAccountsRoutes();
        // Stands as the answer to account loads until a test scripts another, so it is set before
        // anything can load.
        h.server().setFallback(test::kAccount, test::ScriptedAnswer::reply(refusedAccount()));
        signIn();
        openWindow(QStringLiteral(TAVIN_BILLING_TEST_QML "/BillingWindow.qml"), true);
        view->resize(530, 1240);
        test::drainEvents();
    }

    void TearDown() override
    {
        // The window's teardown runs first; settle() then waits out the loads while the harness
        // and its server, members of the rig base, are still alive.
        test::LanguageWindow::TearDown();
        settle();
    }

    // Both flags travel as route properties. The wait ends once the balance card exists, which
    // says nothing yet about its loads: a test that needs a loaded balance waits for that itself.
    RouteHandle openPage(bool topUp = false, bool security = false)
    {
        const RouteHandle page =
            host->open(ui_routes::account,
                       {{QStringLiteral("openTopUp"), topUp}, {QStringLiteral("openAccountSecurity"), security}});
        EXPECT_TRUE(test::waitUntil([&] { return find("balanceCard") != nullptr; }));
        return page;
    }

    // The state object is found by type below the page item, so the result is null unless the page
    // is open; the tests use it without a check after openPage().
    AccountScreenState *screen() const
    {
        QQuickItem *page = find("accountPage");
        return page ? page->findChild<AccountScreenState *>() : nullptr;
    }

    // A missing item and an empty text both give an empty string. Comparing with a non-empty text
    // therefore also fails when the item is gone.
    QString textOf(const QString &objectName) const
    {
        QQuickItem *item = find(objectName);
        return item ? item->property("text").toString() : QString();
    }

    // The value shown by one of the security card's rows.
    QString rowValue(const char *row) const
    {
        // The value item has the same name in each row, so the search starts from the row and not
        // from the window.
        QQuickItem *item = find(QString::fromLatin1(row));
        auto *value = item ? item->findChild<QQuickItem *>(QStringLiteral("infoValue")) : nullptr;
        return value ? value->property("text").toString() : QString();
    }

    // The language suffix keeps the parameter runs from overwriting each other's pictures, as in
    // account_balance_ru.
    QString shotName(const char *what) const { return QStringLiteral("account_%1_%2").arg(what, language); }

    // Drags the header 300 px down in 20 moves of 15 px, 16 ms apart, so the list sees a drag and
    // not one jump. Each point is worked out from the start, so rounding does not add up.
    void pullDown()
    {
        const QPointF from = centreOf("accountHeader");
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from.toPoint());
        for (int step = 1; step <= 20; ++step) {
            QTest::mouseMove(view.get(), (from + QPointF(0, step * 15)).toPoint(), 16);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, (from + QPointF(0, 300)).toPoint(), 16);
    }

    // Built with the fixture, before SetUp() has opened the window. The lambda reads `host` when
    // it is called, not when it is made.
    ScopedScreenServices<AccountScreenServices> services{[this] { return accountServices(host); }};
};

TEST_P(AccountPageWindow, TheBalanceReloadsOnAPullPastTheTop)
{
    openPage();
    ASSERT_TRUE(test::waitUntil([&] { return find("paymentErrorNotice")->isVisible(); }));
    EXPECT_EQ(textOf("balanceAmount"), subscription_texts::noValue.current());
    EXPECT_FALSE(textOf("paymentErrorText").isEmpty());
    EXPECT_TRUE(find("subscriptionBuyBadge")->isVisible());
    EXPECT_EQ(rowValue("securityTelegramRow"), subscription_texts::notLinked.current());
    EXPECT_EQ(rowValue("securityEmailRow"), subscription_texts::notAdded.current());
    EXPECT_EQ(rowValue("securityLoginRow"), subscription_texts::notSetUp.current());
    shot(shotName("no_balance"));

    h.paymentsAnswerAccount("1234.50");
    // Taken after the first load has failed, so the check below counts just what the pull adds:
    // one load, however many the opening needed.
    const size_t loads = h.session.calls(test::kAccount);
    pullDown();
    ASSERT_TRUE(test::waitUntil([&] { return !find("paymentErrorNotice")->isVisible(); }));
    EXPECT_EQ(h.session.calls(test::kAccount), loads + 1);
    // Arabic wraps the amount in a left-to-right isolate (U+2066 to U+2069) so that the digits and
    // the currency sign keep their order in right-to-left text. The escape takes four digits; the
    // 1 after it belongs to the amount.
    const QString amount =
        language == "ar" ? QString::fromUtf8("\u20661 234,50 ₽\u2069") : QStringLiteral("1 234,50 ₽");
    EXPECT_EQ(textOf("balanceAmount"), amount);
    // The notice can go before the refresh has ended, and the picture is meant to show the page at
    // rest.
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->refreshing(); }));
    shot(shotName("balance"));
}

// While pulled, the ring sits on a disc of its own in the header's top
// margin: not red on the red header, and clear of the title.
TEST_P(AccountPageWindow, ThePullRingStandsClearOfTheTitleOnItsOwnDisc)
{
    openPage();
    QQuickItem *ring = find("accountRefreshRing");
    QQuickItem *title = find("accountTitle");
    ASSERT_TRUE(ring && title);
    const QPointF from = centreOf("accountHeader");
    // The drag is written out here because pullDown() also releases the button, and the ring has
    // to be measured while the pull is held.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from.toPoint());
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(view.get(), (from + QPointF(0, step * 15)).toPoint(), 16);
    ASSERT_TRUE(test::waitUntil([&] { return ring->isVisible(); }));
    const QRectF ringBox = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
    // The title item can be wider than its text, so the box is the text's own width centred in it:
    // 120 px of text in an item of 400 gives 140 to 260.
    const QRectF titleText =
        title->mapRectToScene(QRectF((title->width() - title->property("contentWidth").toReal()) / 2, 0,
                                     title->property("contentWidth").toReal(), title->height()));
    EXPECT_FALSE(ringBox.intersects(titleText));
    EXPECT_EQ(ring->property("color").value<QColor>(), ThemePalette::surface());
    shot(shotName("pulled"));
    // Letting go starts the refresh; the test waits for its end so that no reload is left running.
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, (from + QPointF(0, 300)).toPoint(), 16);
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->refreshing(); }));
}

TEST_P(AccountPageWindow, TheBalanceButtonsStandSideBySideFromAnInnerWidthOf420)
{
    openPage();
    QQuickItem *card = find("balanceCard");
    for (const int inner : {419, 420}) {
        // Works back from the wanted inner width to the window's: with a padding of 20, an inner
        // width of 420 needs 420 + 32 + 40 = 492. The wait below confirms that the card really got
        // that width.
        view->resize(int(inner + 32 + 2 * card->property("padding").toReal()), 1240);
        ASSERT_TRUE(test::waitUntil([&] { return qRound(card->property("innerWidth").toReal()) == inner; }));
        test::drainEvents();
        const QRectF history = find("profile_balance_history_button")
                                   ->mapRectToScene(QRectF(0, 0, find("profile_balance_history_button")->width(),
                                                           find("profile_balance_history_button")->height()));
        const QRectF topUp = find("accountTopUpButton")
                                 ->mapRectToScene(QRectF(0, 0, find("accountTopUpButton")->width(),
                                                         find("accountTopUpButton")->height()));
        if (inner == 419) {
            // One pixel of slack here and in the widths allows for fractional positions. Stacked,
            // each button takes the full inner width.
            EXPECT_LT(history.bottom(), topUp.top() + 1) << "History stacks on top";
            EXPECT_NEAR(history.width(), inner, 1);
            EXPECT_NEAR(topUp.width(), inner, 1);
        } else {
            EXPECT_DOUBLE_EQ(history.top(), topUp.top());
            // History first in the reading direction, 10 px between.
            const bool rtl = language == "ar";
            // With History at 0 to 205 and the top-up button at 215 to 420 the gap is 10; in
            // Arabic the two change sides, so the subtraction does too.
            EXPECT_NEAR(rtl ? history.left() - topUp.right() : topUp.left() - history.right(), 10, 1);
            shot(shotName("buttons_420"));
        }
    }
}

TEST_P(AccountPageWindow, BothArrivalFlagsOpenOnePaymentSheetOnceAndLogOutLeavesNoRoute)
{
    // The second round opens a new page with the same flags: the request is used up per page, not
    // for the whole session.
    for (int opening = 0; opening < 2; ++opening) {
        openPage(true, true);
        ASSERT_TRUE(test::waitUntil([&] { return host->routeCount() == 2; }));
        ASSERT_TRUE(test::waitUntil([&] { return find("paymentSheet") != nullptr; }));
        // Gives a second sheet the chance to appear before the counts are checked again; the first
        // wait would have passed with one still on its way.
        test::drainEvents();
        EXPECT_EQ(host->routeCount(), 2);
        EXPECT_EQ(find("accountSecuritySheet"), nullptr);
        if (opening == 0)
            host->clearToRoot();
        test::drainEvents();
    }
    // The second opening was left standing. Closing its sheet leaves the page as the one route, so
    // the log-out button can be clicked.
    host->pop();
    ASSERT_TRUE(test::waitUntil([&] { return host->routeCount() == 1; }));
    click("accountLogoutButton");
    ASSERT_TRUE(test::waitUntil([&] { return host->routeCount() == 0; }));
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().status() == AuthGateStatus::unauthenticated; }));
}

TEST_P(AccountPageWindow, TheSecurityStatusTurnsStaleOnItsOwnAtTenMinutes)
{
    openPage();
    // The security card sits near the end of the page.
    QQuickItem *list = find("accountList");
    // Until the content is taller than the list, the scroll offset computed below would be zero or
    // negative.
    ASSERT_TRUE(test::waitUntil([&] { return list->property("contentHeight").toReal() > list->height(); }));
    list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
    test::drainEvents();
    click("profile_open_security_button");
    ASSERT_TRUE(test::waitUntil([&] { return find("security_status_text") != nullptr; }));
    screen()->securityController()->markConfirmedNow();
    // One second short of the limit the status is still fresh; the single second added later makes
    // exactly ten minutes, which already counts as stale.
    monotonic.advance(9min + 59s);
    ASSERT_TRUE(
        test::waitUntil([&] { return textOf("security_status_text") == security_texts::statusFresh.current(); }));
    shot(shotName("security_fresh"));
    monotonic.advance(1s);
    ASSERT_TRUE(
        test::waitUntil([&] { return textOf("security_status_text") == security_texts::statusStale.current(); }));
    shot(shotName("security_stale"));
}

TEST_P(AccountPageWindow, TheBadgeGlowCrossesThePillOverItsWholeHeight)
{
    openPage();
    auto *glow = qobject_cast<SweepBand *>(find("buyBadgeGlow"));
    ASSERT_NE(glow, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return glow->isVisible() && glow->width() > 0; }));
    // Stops the band's own animation so that the phase set by hand stays put while a frame is
    // grabbed.
    glow->setRunning(false);
    const QRectF pill = glow->mapRectToScene(QRectF(0, 0, glow->width(), glow->height()));
    // Phase 0 puts the band a window's width to the left; this one over the pill's middle.
    const qreal middle = 0.5 + glow->width() * 0.325 / (2 * view->width());
    // Waits for the layout to settle after the phase change, so the grabbed frame belongs to that
    // phase.
    const auto frameAt = [&](qreal phase) {
        glow->setPhase(phase);
        EXPECT_TRUE(test::layoutSettles(view.get()));
        return view->grabWindow();
    };
    const QImage away = frameAt(0);
    const QImage over = frameAt(middle);
    // The grab is in device pixels and the items are in logical ones; at a ratio of 2, x = 100 is
    // read at 200.
    const qreal scale = away.width() / qreal(view->width());
    // Text pixels stay white under the band: count the changed ones along each row.
    for (const qreal y : {pill.top() + 3, pill.center().y(), pill.bottom() - 4}) {
        int changed = 0;
        for (qreal x = pill.left() + 2; x < pill.right() - 2; x += 1)
            changed += away.pixel(int(x * scale), int(y * scale)) != over.pixel(int(x * scale), int(y * scale));
        // The limit scales with the pill: at 50 px wide it is int(7.5) = 7, so at least 8 columns
        // must differ in each of the three rows, near the top, in the middle and near the bottom.
        EXPECT_GT(changed, int(pill.width() * 0.15)) << "row " << y;
    }
}

TEST_P(AccountPageWindow, TheTextsFollowALiveLanguageSwitch)
{
    h.paymentsAnswerAccount("1234.50");
    const auto loaded = [&] {
        return find("balanceCard") && textOf("balanceAmount") != subscription_texts::noValue.current();
    };
    // Starts in a language other than the tested one: Russian for English, English for the rest.
    test::runSync(AppearanceSettings::instance().setLocale(QString(language == "en" ? "ru" : "en")));
    openPage();
    ASSERT_TRUE(test::waitUntil(loaded));
    // Switches with the page open. A text set once and not bound to the language would stay in the
    // old one and differ from the page built afresh below.
    test::runSync(AppearanceSettings::instance().setLocale(language));
    const QStringList switched = test::settledShownTexts(find("accountPage"));
    host->clearToRoot();
    test::drainEvents();

    openPage();
    ASSERT_TRUE(test::waitUntil(loaded));
    EXPECT_EQ(switched, test::shownTexts(find("accountPage")));
}

// Every control of the page is a Tab stop with its ring; Space on "Top up"
// opens the payment sheet as a click does.
TEST_P(AccountPageWindow, EveryControlOfThePageIsATabStop)
{
    openPage();
    test::drainEvents();
    EXPECT_TRUE(test::screenTreeSound(view.get(), *host, "account page " + language));
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "account page " + language));
    EXPECT_TRUE(test::keyActsAsClick(view.get(), find("accountTopUpButton"), Qt::Key_Space,
                                     [&] { return host->routeCount() == 2; }));
    host->clearToRoot();
    test::drainEvents();
}

// Each value becomes `language` for a full run of the tests; "ar" is the right-to-left one they
// branch on.
INSTANTIATE_TEST_SUITE_P(Languages, AccountPageWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin

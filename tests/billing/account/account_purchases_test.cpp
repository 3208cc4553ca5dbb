// The account screen's state against the local TLS test server: the
// subscription section's texts, the plan pick that opens the payment sheet
// after the pause, the version gate, paying from the balance, the channel
// bonus without Telegram, a refused auto-renewal change; the header's name,
// the balance, the one-shot arrival request, the history and security sheets,
// log-out and the security state's window end on a stepped clock.
#include "billing/billing_harness.h"
#include "billing/channel_bonus_answers.h"

#include "billing/account/account_screen_state.h"
#include "billing/billing_routes.h"

#include "accounts/accounts_routes.h"
#include "accounts/session/session_rules.h"

#include "settings/payment_texts.h"
#include "common/fake_version_policy.h"
#include "common/qt_printers.h"
#include "common/scripted_ui_host.h"
#include "common/stepping_monotonic_clock.h"
#include "common/version_policy_rig.h"
#include "common/wait_until.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using namespace usermanager;

namespace {

// Runs the account screen's state object without any QML: the server's answers are scripted,
// routes and messages go to a recording host, and the version policy is a fake. The fixture's
// makeScreen() swaps the pause and the payment sheet for recorders that a test can hold open, so a
// flow can be stopped halfway, checked and then let go. Tests start a task, wait for the point of
// interest, release what is held and run the task to its end before the screen and the server go.
// The plans here reuse their id as name, which shows when a text comes from elsewhere.
ListSubscriptionsResponse twoPlans()
{
    ListSubscriptionsResponse plans;
    plans.set_success(true);
    for (auto [id, price, days] : {std::tuple{"sub-month", 299, 30}, std::tuple{"sub-week", 99, 7}}) {
        auto *plan = plans.add_subscriptions();
        plan->set_id(id);
        plan->set_name(id);
        plan->set_price(price);
        plan->set_duration_days(days);
        plan->set_plan_mode("TAVIN_5G");
        plan->set_billable(true);
    }
    return plans;
}

// The screens made here hold pointers to these members and lambdas over the fixture, so a screen
// must not outlive its test. The tests keep them as locals.
class AccountPurchasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The policy is set for the whole process, so TearDown() takes the pointer back before the
        // fake is destroyed with the fixture.
        setClientVersionPolicy(&policy);
        h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(twoPlans()));
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.session.signInToAuthorized();
    }
    void TearDown() override { setClientVersionPolicy(nullptr); }

    std::unique_ptr<AccountScreenState> makeScreen()
    {
        AccountScreenServices services{&h.controller(), &h.payments, &ui, {}, {}};
        // Records the wait asked for and then blocks on `pauseDone`, so no real time passes and
        // the test decides when the pause is over.
        services.pause = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            pauses.push_back(wait);
            co_await pauseDone->wait();
        };
        services.paymentSheet = [this](UiHost &, PaymentSheet sheet) -> QCoro::Task<> {
            sheets.push_back(sheet);
            // The local copy keeps the result alive while it is awaited, even if the member is
            // changed meanwhile. With none set, the sheet counts as closed at once.
            if (auto held = sheetOpen)
                co_await held->wait();
        };
        return std::make_unique<AccountScreenState>(std::move(services));
    }

    BillingHarness h;
    FakeVersionPolicy policy;
    ScriptedUiHost ui;
    std::vector<std::chrono::milliseconds> pauses;
    std::shared_ptr<SharedResult<bool>> pauseDone = SharedResult<bool>::create();
    std::vector<PaymentSheet> sheets;
    // Set: the payment sheet stays open.
    std::shared_ptr<SharedResult<bool>> sheetOpen;
};

TEST_F(AccountPurchasesTest, TheSectionsTexts)
{
    auto screen = makeScreen();
    EXPECT_TRUE(screen->subscriptionActive());
    // The session names a plan the lists do not know yet: its built-in name, no price.
    EXPECT_EQ(screen->planText(), "1 month");
    EXPECT_EQ(screen->priceText(), "—");
    EXPECT_EQ(screen->validUntilText(), "—");

    runSync(h.controller().loadSubscriptionPlans());
    EXPECT_EQ(screen->planText(), "1 month");
    EXPECT_EQ(screen->priceText(), "299,00 ₽ for 30 days");

    // The expiry date is formatted in the process's local zone, so the test sets the zone and has
    // it read again with tzset().
    qputenv("TZ", "UTC");
    tzset();
    // Noon UTC is 02:00 on the 6th at UTC+14, so the same second falls on two different dates.
    const qint64 fifthOfMarch = QDateTime(QDate(2024, 3, 5), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    EXPECT_EQ(AccountScreenState::formatExpiryDate(fifthOfMarch), "05.03.2024");
    qputenv("TZ", "Pacific/Kiritimati"); // UTC+14: the next day
    tzset();
    EXPECT_EQ(AccountScreenState::formatExpiryDate(fifthOfMarch), "06.03.2024");
    // The variable belongs to the whole process; the override is dropped and the zone read again
    // before another test formats a date.
    qunsetenv("TZ");
    tzset();
}

TEST_F(AccountPurchasesTest, APlanPickOpensThePaymentSheetAfterThePause)
{
    // Keeps the plans sheet open; otherwise its route would end before the test could reach the
    // sheet's state and pick.
    ui.hold(billing_routes::plansSheet);
    // The payment sheet stays open to the end of the test, so nothing that follows its closing
    // mixes into the checks.
    sheetOpen = SharedResult<bool>::create();
    auto screen = makeScreen();
    auto plans = screen->openPlansSheet();
    ASSERT_EQ(ui.openedNames(), QStringList{billing_routes::plansSheet});
    // The route carries the sheet's state as a QObject pointer in its properties, the way the QML
    // side gets it.
    auto *sheet = qobject_cast<SubscriptionPlansSheetState *>(ui.opened[0].properties["sheet"].value<QObject *>());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->sheet().plans.size() == 2; }));

    sheet->pick(0);
    // A second pick on a sheet that has already taken one must not count: one pause is recorded
    // and the payment sheet gets the first plan, "sub-month".
    sheet->pick(1);
    // The plans sheet closed at once and the screen refreshes for it; the
    // payment waits for the pause.
    runSync(std::move(plans));
    EXPECT_EQ(ui.openCount(), 0);
    ASSERT_EQ(pauses, std::vector<std::chrono::milliseconds>{160ms});
    // Lets any queued work run, to show that it is the pause that holds the sheet back and not an
    // event still waiting.
    drainEvents();
    EXPECT_TRUE(sheets.empty());

    pauseDone->complete(true);
    ASSERT_TRUE(waitUntil([&] { return sheets.size() == 1; }));
    EXPECT_EQ(policy.asked, QStringList{"payment_v1"});
    ASSERT_TRUE(sheets[0].plan);
    EXPECT_EQ(sheets[0].plan->id, "sub-month");
    EXPECT_EQ(sheets[0].paymentController, &h.payments);
    EXPECT_TRUE(sheets[0].cardEnabled);
    // With a plan chosen, the sheet gets the callback that pays the plan from the balance; the
    // general balance callback and the preset amount stay unset.
    EXPECT_TRUE(sheets[0].onPayPlanFromBalance);
    EXPECT_FALSE(sheets[0].onPayFromBalance);
    EXPECT_FALSE(sheets[0].presetAmount);
    // The loads the sheet started end before the server goes.
    runSync(h.payments.loadPaymentMethods());
    runSync(h.payments.loadAccount());
}

TEST_F(AccountPurchasesTest, ARefusedPaymentGateOpensNothing)
{
    // With no message from the policy the built-in text is shown; once the policy has its own,
    // that one replaces it.
    policy.allowed = false;
    auto screen = makeScreen();
    runSync(screen->openPaymentSheet());
    EXPECT_TRUE(sheets.empty());
    ASSERT_EQ(ui.snackTexts(), QStringList{"This version is no longer supported. Update Tavin VPN to continue."});
    EXPECT_EQ(ui.snacks[0].options.duration, 4s);

    policy.message = "Update to pay.";
    runSync(screen->openPaymentSheet());
    EXPECT_EQ(ui.snackTexts().last(), "Update to pay.");
    EXPECT_TRUE(sheets.empty());
}

// The plan picked, the screen closes while the payment check is out (the real
// policy service, its answer held): the sheet never opens over what is shown
// by then.
TEST_F(AccountPurchasesTest, AScreenClosedDuringThePaymentCheckOpensNoSheet)
{
    // Takes the place of the fixture's fake policy, because the check has to be a real call that
    // can be caught halfway.
    VersionPolicyRig rig{&Clock::system(), [] { return QString(); }};
    auto hold = std::make_shared<Hold>();
    rig.server.enqueue(kVersionPolicy,
                       ScriptedAnswer::reply(policyAnswer(CLIENT_VERSION_POLICY_DECISION_SUPPORTED)).heldBy(hold));
    setClientVersionPolicy(&rig.policy);
    auto screen = makeScreen();
    SubscriptionPlan plan;
    plan.id = "sub-month";
    auto opening = screen->openPaymentSheet(plan);
    // Waits until the request has reached the server, so the screen closes during the check and
    // not before it. The zero timeout makes each look a plain poll, leaving the waiting to
    // waitUntil().
    ASSERT_TRUE(waitUntil([&] { return hold->waitUntilReached(0ms); }));

    screen->dispose();
    // The held answer is "supported", which would let the sheet open; the disposed screen is what
    // keeps it closed.
    hold->release();
    runSync(std::move(opening));
    EXPECT_TRUE(sheets.empty());
    EXPECT_EQ(ui.openCount(), 0);
    // The rig is a local and dies before TearDown() runs, so its policy is unset here.
    setClientVersionPolicy(nullptr);
}

TEST_F(AccountPurchasesTest, PayingAPlanFromTheBalance)
{
    auto screen = makeScreen();
    SubscriptionPlan plan;
    plan.id = "sub-month";
    plan.name = "Month";

    PurchaseSubscriptionWithBalanceResponse poor;
    // The call itself succeeds and the lack of funds is a field of the answer, so the screen has
    // to read the answer to tell it from a purchase.
    poor.set_insufficient_funds(true);
    h.server().enqueue(kPurchase, ScriptedAnswer::reply(poor));
    EXPECT_FALSE(runSync(screen->payPlanFromBalance(plan)));
    h.server().enqueue(kPurchase, ok(PurchaseSubscriptionWithBalanceResponse()));
    EXPECT_TRUE(runSync(screen->payPlanFromBalance(plan)));
    // The plan is named "Month", but the message says "1 month": the built-in name goes before the
    // one on the plan.
    EXPECT_EQ(ui.snackTexts(),
              (QStringList{"Not enough funds in the account.", "Subscription 1 month paid from balance"}));
    for (const auto &snack : ui.snacks)
        EXPECT_EQ(snack.options.duration, 2s);
}

TEST_F(AccountPurchasesTest, TheChannelBonusNeedsTelegram)
{
    auto screen = makeScreen();
    // Without Telegram the claim ends before the server is asked: a message, the security sheet
    // where the account can be linked, and no claim call.
    EXPECT_FALSE(runSync(screen->claimChannelReward()));
    EXPECT_EQ(ui.snackTexts(), QStringList{"Link or sign in with Telegram first."});
    EXPECT_EQ(ui.openedNames(), QStringList{accounts_routes::accountSecurity});
    EXPECT_EQ(h.session.calls(kClaim), 0u);

    // Linked on the profile: the claim goes ahead and the screen refreshes.
    auto linked = snapshotAnswer(true);
    linked.mutable_profile()->set_telegram_linked(true);
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(linked));
    // The session has to fetch the changed snapshot first; until then the screen would still see
    // an account without Telegram.
    runSync(h.controller().refreshSession());
    runSync(screen->refresh(true));
    ClaimChannelSubscriptionRewardResponse granted;
    granted.set_claimed(true);
    h.server().enqueue(kClaim, ok(granted));
    EXPECT_TRUE(runSync(screen->claimChannelReward()));
    EXPECT_EQ(h.session.calls(kClaim), 1u);
    EXPECT_EQ(ui.snackTexts().last(), "Trial bonus activated for 3 days.");
}

// Each answer of the claim has its own message (4 s), shown as soon as the
// answer arrives: before the full session check a granted bonus runs, which
// rebuilds the main page under the sheet.
TEST_F(AccountPurchasesTest, EveryChannelBonusAnswerHasItsMessageBeforeTheSessionCheck)
{
    auto linked = snapshotAnswer(true);
    linked.mutable_profile()->set_telegram_linked(true);
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(linked));
    runSync(h.controller().refreshSession());
    auto screen = makeScreen();
    runSync(screen->refresh(true));

    // The session turns an "already claimed" refusal into an answer issued before.
    std::vector<ChannelBonusCase> cases = channelBonusCases();
    // Takes over the text and the granted flag of an existing case and swaps just the answer, so
    // both ways of saying "already claimed" must end in the same message.
    ChannelBonusCase alreadyClaimed = cases[2];
    alreadyClaimed.name = "already claimed code";
    alreadyClaimed.answer = {};
    // The spaces and mixed case are deliberate: the code has to be recognised after trimming and
    // without regard to case.
    alreadyClaimed.answer.set_error_code(" Already_Claimed ");
    cases.push_back(alreadyClaimed);
    for (const ChannelBonusCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui.snacks.clear();
        h.server().enqueue(kClaim, ScriptedAnswer::reply(c.answer));
        // The session check a granted bonus runs waits until the message is out.
        auto hold = std::make_shared<Hold>();
        // Queued answers go before the fallback, so the held one meets the next snapshot call. It
        // is queued for granted cases alone; in others it would be left over for a later case.
        if (c.granted)
            h.server().enqueue(paths::snapshot, ScriptedAnswer::reply(linked).heldBy(hold));
        // Counted before the claim, so a rise can come just from the check that the claim starts.
        const size_t checks = h.session.calls(paths::snapshot);
        auto claim = screen->claimChannelReward();
        // Well within the held check's deadline: the message does not wait for it.
        ASSERT_TRUE(waitUntil([&] { return !ui.snacks.empty(); }, 3000));
        EXPECT_EQ(ui.snackTexts(), QStringList{c.text});
        EXPECT_EQ(ui.snacks[0].options.duration, 4s);
        if (c.granted) {
            // The call is counted while its answer is still held, so this shows the check is under
            // way with the message already out.
            EXPECT_TRUE(waitUntil([&] { return h.session.calls(paths::snapshot) > checks; }));
        }
        hold->release();
        EXPECT_EQ(runSync(std::move(claim)), c.granted);
        // Checked again after the claim has ended: the finished session check adds no second
        // message.
        EXPECT_EQ(ui.snackTexts(), QStringList{c.text});
    }

    // A failed call: its own text, no session check.
    ui.snacks.clear();
    // Here the call itself fails, unlike the cases above, where an answer arrives and says why.
    h.server().enqueue(kClaim, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    EXPECT_FALSE(runSync(screen->claimChannelReward()));
    EXPECT_EQ(ui.snackTexts(), QStringList{"Could not grant the 3-day bonus. Try again in a moment."});
}

// A change that went through says which way, 4 s each (the unknown value is
// the account page's window test).
TEST_F(AccountPurchasesTest, AutoRenewalChangesSayWhichWay)
{
    auto screen = makeScreen();
    for (const bool enabled : {true, false}) {
        SetAutoRenewResponse changed;
        // The server's answer carries the resulting value, and the screen's state is compared with
        // it after each change.
        changed.set_auto_renew(enabled);
        h.server().enqueue(kSetAutoRenew, ok(changed));
        runSync(screen->toggleAutoRenew(enabled));
        EXPECT_TRUE(screen->autoRenewKnown());
        EXPECT_EQ(screen->autoRenewEnabled(), enabled);
    }
    ASSERT_EQ(ui.snackTexts(), (QStringList{"Auto-renewal enabled", "Auto-renewal disabled"}));
    for (const auto &snack : ui.snacks)
        EXPECT_EQ(snack.options.duration, 4s);
}

TEST_F(AccountPurchasesTest, ARefusedAutoRenewalChangeKeepsTheHeldValue)
{
    GetAutoRenewStatusResponse status;
    status.set_auto_renew(true);
    // Loads "on" as the known value first; the refusal can then be seen to leave it as it was.
    h.server().enqueue(kAutoRenewStatus, ok(status));
    runSync(h.controller().loadAutoRenewStatus());
    auto screen = makeScreen();
    ASSERT_TRUE(screen->autoRenewKnown() && screen->autoRenewEnabled());

    auto hold = std::make_shared<Hold>();
    SetAutoRenewResponse refused;
    refused.set_error_code("card_bind_failed");
    h.server().enqueue(kSetAutoRenew, ScriptedAnswer::reply(refused).heldBy(hold));
    // The value ends as it began, so the signal is the one sign that the view was told to read it
    // again.
    int announced = 0;
    QObject::connect(screen.get(), &AccountScreenState::autoRenewChanged, [&] { ++announced; });
    auto toggle = screen->toggleAutoRenew(false);
    EXPECT_TRUE(screen->autoRenewBusy());
    // A second change while the first is out returns at once and sends nothing; the call count
    // below stays at 1.
    runSync(screen->toggleAutoRenew(true));
    hold->release();
    runSync(std::move(toggle));
    EXPECT_EQ(h.session.calls(kSetAutoRenew), 1u);
    EXPECT_FALSE(screen->autoRenewBusy());
    EXPECT_TRUE(screen->autoRenewEnabled());
    // The switch reads the held value again.
    EXPECT_GE(announced, 1);
    ASSERT_EQ(ui.snackTexts(), QStringList{"Could not change auto-renewal. Try again."});
}

} // namespace

// --- the screen's frame: header name, balance, arrival, sheets, log-out ---

TEST(AccountHeaderName, TheFirstNameWorthShowing)
{
    // In capitals, so that the placeholder is recognised whatever its case.
    const QString placeholder = placeholderEmail().toUpper();
    struct Case {
        const char *login;
        const char *email;
        std::optional<QString> identity;
        bool profile;
        QString expected;
    };
    // The order tried is login, e-mail, identity label and then "Account", with blanks skipped and
    // spaces trimmed. In the third row the login is blank and the e-mail is the placeholder, so "
    // tg_user " is shown as "tg_user".
    const Case cases[] = {
        {" bob ", "b@x.io", QString("id"), true, "bob"},
        {"   ", "b@x.io", QString("id"), true, "b@x.io"},
        // Blank login, the placeholder address in capitals: the identity label.
        {"   ", nullptr, QString(" tg_user "), true, "tg_user"},
        {"", nullptr, std::nullopt, true, "Account"},
        {nullptr, nullptr, QString("  "), false, "Account"},
        {nullptr, nullptr, QString("x@y.z"), false, "x@y.z"},
    };
    for (const Case &c : cases) {
        usermanager::GetMeResponse me;
        if (c.login)
            me.set_login(c.login);
        // A null e-mail in the table stands for the placeholder address, not for an empty field.
        me.set_email(c.email ? std::string(c.email) : placeholder.toStdString());
        // Without a profile the header falls back on the identity alone; login and e-mail do not
        // reach the function.
        EXPECT_EQ(AccountScreenState::accountHeaderName(c.profile ? &me : nullptr, c.identity), c.expected)
            << c.login << " / " << c.identity.value_or("none").toStdString();
    }
}

TEST_F(AccountPurchasesTest, TheBalanceReadsADashUntilTheAccountIsLoaded)
{
    auto screen = makeScreen();
    EXPECT_EQ(screen->balanceText(), "—");
    // One decimal from the server still reads as two: "1234.5" becomes 1 234,50.
    h.paymentsAnswerAccount("1234.5");
    runSync(h.payments.loadAccount());
    EXPECT_EQ(screen->balanceText(), "1 234,50 ₽");
    // No reload follows the switch: the text is formed from the loaded amount each time it is
    // read.
    runSync(AppearanceSettings::instance().setLocale(QString("ar")));
    EXPECT_EQ(screen->balanceText(), QString::fromUtf8("\u20661 234,50 ₽\u2069"));
    // The language setting is shared by the whole process, so English is put back for the tests
    // after this one.
    runSync(AppearanceSettings::instance().setLocale(QString("en")));
}

TEST_F(AccountPurchasesTest, TheArrivalRequestOpensOneSheetOnceAndAReopenedScreenAsksAgain)
{
    const QString security = accounts_routes::accountSecurity;
    struct Case {
        bool topUp, security;
        size_t paymentSheets, securitySheets;
    };
    // With both flags set the top-up wins and the security sheet is not opened.
    for (const Case c :
         {Case{false, false, 0, 0}, Case{true, false, 1, 0}, Case{false, true, 0, 1}, Case{true, true, 1, 0}}) {
        sheets.clear();
        ui.opened.clear();
        // Each case makes two screens and starts each twice. For top-up alone that is four starts
        // and two payment sheets: one per screen, none for the repeat.
        for (int opening = 0; opening < 2; ++opening) {
            auto screen = makeScreen();
            runSync(screen->start(c.topUp, c.security));
            // Taken up at most once per screen.
            runSync(screen->start(c.topUp, c.security));
            // With neither flag there is nothing to take up, so the request stays unhandled.
            EXPECT_EQ(screen->arrivalHandled(), c.topUp || c.security);
        }
        EXPECT_EQ(sheets.size(), 2 * c.paymentSheets) << c.topUp << c.security;
        EXPECT_EQ(size_t(ui.openedNames().count(security)), 2 * c.securitySheets) << c.topUp << c.security;
        for (const PaymentSheet &sheet : sheets)
            EXPECT_FALSE(sheet.plan.has_value());
    }
}

TEST_F(AccountPurchasesTest, HistoryAndSecurityOpenTheirSheets)
{
    auto screen = makeScreen();
    // History is behind the payment gate, so a refusal shows the message and opens no route.
    policy.allowed = false;
    runSync(screen->openTransactionHistory());
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_EQ(ui.snackTexts(), QStringList{"This version is no longer supported. Update Tavin VPN to continue."});

    policy.allowed = true;
    runSync(screen->openTransactionHistory());
    runSync(screen->openAccountSecuritySheet());
    ASSERT_EQ(ui.openedNames(), (QStringList{billing_routes::transactionHistory, accounts_routes::accountSecurity}));
    // Two questions for three openings: both tries at the history asked, the security sheet did
    // not.
    EXPECT_EQ(policy.asked, (QStringList{"payment_v1", "payment_v1"}));
    // The security sheet is dragged within 72–95 %, starting at 88 %.
    const RouteOptions &sheet = ui.opened.back().options;
    EXPECT_EQ(sheet.kind, RouteKind::sheet);
    EXPECT_DOUBLE_EQ(sheet.heightFraction, 0.88);
    EXPECT_DOUBLE_EQ(sheet.minHeightFraction, 0.72);
    EXPECT_DOUBLE_EQ(sheet.maxHeightFraction, 0.95);
}

TEST_F(AccountPurchasesTest, LoggingOutSignsOutAndLeavesNoRouteOpen)
{
    auto screen = makeScreen();
    // Both sheets are held open so that log-out finds routes to close.
    ui.hold(billing_routes::plansSheet);
    ui.hold(billing_routes::transactionHistory);
    auto plans = screen->openPlansSheet();
    auto history = screen->openTransactionHistory();
    ASSERT_EQ(ui.openCount(), 2);

    // The routes are closed by the time the call returns; signing out goes on afterwards and is
    // waited for.
    screen->logOut();
    EXPECT_EQ(ui.openCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return h.controller().status() == AuthGateStatus::unauthenticated; }));
    EXPECT_TRUE(h.controller().isSignedOut());
    // The two tasks that opened the sheets are still unfinished. They are run to their end here,
    // before the screen they belong to is destroyed.
    screen->dispose();
    runSync(std::move(plans));
    runSync(std::move(history));
}

TEST_F(AccountPurchasesTest, TheSecurityCardTurnsStaleByItselfWhenTheTenMinutesEnd)
{
    // Declared before the screen, which keeps a pointer to it, so it is destroyed after it. The
    // screen is built by hand because makeScreen() sets no security clocks.
    SteppingMonotonicClock monotonic;
    AccountScreenServices services{&h.controller(), &h.payments, &ui, {}, {}};
    services.security = AccountSecurityServices{&h.session.api, &monotonic, &h.session.clock};
    AccountScreenState screen(std::move(services));
    AccountSecurityController &security = *screen.securityController();
    QSignalSpy announced(&security, &AccountSecurityController::stateChanged);

    // Confirmed at 0:00 and again at 5:00, so the window ends at 15:00 and not at 10:00.
    security.markConfirmedNow();
    monotonic.advance(5min);
    // A second confirmation moves the window; the first one's end passes unannounced.
    security.markConfirmedNow();
    runSync(screen.refresh(true));
    // Drops the signals from the confirmations and the refresh; what is counted from here comes
    // from the clock alone.
    announced.clear();
    // Reaches 10:00, the end of the first window. The status must stay fresh, with no signal.
    monotonic.advance(5min);
    EXPECT_TRUE(security.isFresh());
    monotonic.advance(4min + 59s);
    EXPECT_TRUE(security.isFresh());
    EXPECT_EQ(announced.count(), 0);
    // From 14:59 to 15:00: the status turns stale with exactly one signal, without anyone asking
    // for it.
    monotonic.advance(1s);
    EXPECT_FALSE(security.isFresh());
    EXPECT_EQ(announced.count(), 1);
    // No timer is left on the clock, neither the one for the replaced window nor the one that has
    // just fired.
    EXPECT_EQ(monotonic.waiting(), 0u);
}

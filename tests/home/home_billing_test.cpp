// The home's way into billing on fakes: the plans sheet opened once for a
// session without a subscription, a pick that closes it and opens the payment
// sheet behind the version gate, the bonus claim without Telegram and the
// balance payment's messages.
#include "home/home_page_state.h"

#include "billing/payment_sheet/payment_sheet.h"
#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"

#include "core/app_exception.h"
#include "settings/appearance_settings.h"
#include "settings/payment_texts.h"
#include "ui/ui_routes.h"

#include "home_fakes.h"
#include "billing/channel_bonus_answers.h"
#include "common/fake_version_policy.h"
#include "common/qt_printers.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// The id doubles as the name, so a message that quotes the plan shows the id: plan("sub-x", 299)
// gives "Subscription sub-x paid from balance" further down.
SubscriptionPlan plan(QString id, std::int64_t price)
{
    SubscriptionPlan p;
    p.id = std::move(id);
    p.name = p.id;
    p.price = price;
    p.durationDays = 30;
    return p;
}

// Answers billing calls from plain fields and counts the calls. The plans sheet is the real one,
// opened on the test's UiHost, so picks and closing run the real sheet code; the payment sheet is
// only recorded.
class FakeBilling : public HomeBilling {
public:
    QList<SubscriptionPlan> offeredPlans() const override { return offered; }
    QList<SubscriptionPlan> allPlans() const override { return all; }
    std::optional<bool> channelRewardClaimed() const override { return rewardClaimed; }
    QString authMethod() const override { return method; }
    bool isSignedOut() const override { return false; }
    const SessionController *session() const override { return nullptr; }
    // Returns its own list, apart from offered and all, so a test that wants the reload to leave
    // the plans alone must set reloaded to the same value as offered.
    QCoro::Task<QList<SubscriptionPlan>> loadSubscriptionPlans() override
    {
        ++planLoads;
        co_return reloaded;
    }
    QCoro::Task<std::optional<bool>> loadChannelRewardStatus() override
    {
        ++rewardLoads;
        co_return rewardClaimed;
    }
    QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse> purchaseSubscriptionWithBalance(QString) override
    {
        // A set failure wins over the purchase answer, so a test need not clear the answer first.
        // It stays set and fails later purchases too.
        if (purchaseFailure)
            std::rethrow_exception(purchaseFailure);
        co_return purchase;
    }
    QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse> claimChannelReward(
        std::function<void(const usermanager::ClaimChannelSubscriptionRewardResponse &)> answered) override
    {
        // Counted before anything is answered, so claims tells whether the home got as far as the
        // backend call, whatever the answer was.
        ++claims;
        // The callback gets the answer before the task finishes, so the caller can show its
        // message from there and need not wait for the co_return. An empty callback is allowed.
        if (answered)
            answered(claimAnswer);
        co_return claimAnswer;
    }
    PaymentController *payments() const override { return nullptr; }
    QCoro::Task<> loadPaymentAccount() override
    {
        ++accountLoads;
        co_return;
    }
    QCoro::Task<> loadPaymentMethods() override
    {
        ++methodLoads;
        co_return;
    }
    QCoro::Task<> showPlansSheet(UiHost &ui, SubscriptionPlansSheet sheet, PlansSheetReloads reloads,
                                 std::function<void(std::function<void()>)> onCloser) override
    {
        // The sheet's state arrives through a callback once it exists. It is kept for the test to
        // drive, and its onClose goes to the home as the way to close the sheet from outside.
        // onCloser is captured by copy, so the callback doesn't depend on this call's parameter.
        return showSubscriptionPlansSheet(ui, std::move(sheet), std::move(reloads),
                                          [this, onCloser](SubscriptionPlansSheetState *state) {
                                              shownSheet = state;
                                              onCloser(state->sheet().onClose);
                                          });
    }
    QCoro::Task<> showPaymentSheet(UiHost &, PaymentSheet sheet) override
    {
        // Finishes at once, as if the user had closed the sheet straight away, so whatever the
        // home does after a payment sheet follows without the test closing anything.
        paymentSheets.push_back(sheet);
        co_return;
    }

    QList<SubscriptionPlan> offered, all, reloaded;
    std::optional<bool> rewardClaimed;
    QString method;
    usermanager::PurchaseSubscriptionWithBalanceResponse purchase;
    usermanager::ClaimChannelSubscriptionRewardResponse claimAnswer;
    std::exception_ptr purchaseFailure;
    // Becomes null when the sheet's state is destroyed, so a test checks it before use and can't
    // reach a sheet that has gone.
    QPointer<SubscriptionPlansSheetState> shownSheet;
    std::vector<PaymentSheet> paymentSheets;
    int planLoads = 0, rewardLoads = 0, claims = 0, accountLoads = 0, methodLoads = 0;
};

class HomeBillingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts, so the locale is set before a state is made.
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
        // The policy is registered for the whole process by pointer, while the object belongs to
        // this fixture. TearDown takes it out again before the fixture is destroyed, or the next
        // test would reach a dead object.
        setClientVersionPolicy(&policy);
        // Keeps an opened plans sheet open until something closes it, so the tests can look at it
        // and count it in openCount().
        ui.hold(billing_routes::plansSheet);
    }
    void TearDown() override { setClientVersionPolicy(nullptr); }

    // Builds the state over the fakes and returns it once the first locations load is over.
    // Anything that should shape the start, such as the session status or the plans, must be set
    // before the call. The state keeps pointers to the fixture's members, so it has to be
    // destroyed before them; a local in the test body is.
    std::unique_ptr<HomePageState> make()
    {
        HomeServices services = fakes.services(&ui);
        services.seams.tapFeedback = [] { return noOpAsync(); };
        services.billing = &billing;
        auto state = std::make_unique<HomePageState>(std::move(services));
        HomePageState *raw = state.get();
        EXPECT_TRUE(waitUntil([raw] { return !raw->locationsLoading(); }));
        return state;
    }

    HomeFakes fakes;
    FakeBilling billing;
    FakeVersionPolicy policy;
    ScriptedUiHost ui;
};

TEST_F(HomeBillingTest, NoSubscriptionOpensThePlansOnceAndAPickOpensThePayment)
{
    billing.offered = {plan("free", 0), plan("sub-month", 299)};
    billing.all = {plan("sub-year", 1990)};
    billing.reloaded = billing.offered;
    // Set before make(), because the missing subscription has to be there when the home starts for
    // the sheet to open by itself.
    fakes.session.current = AuthGateStatus::noSubscription;
    auto state = make();
    ASSERT_TRUE(waitUntil([&] { return ui.openCount() == 1; }));
    // A second status signal with the session still lacking a subscription must not open another
    // sheet. The events are drained first, so that a late opening would show in openedNames().
    emit fakes.session.statusChanged();
    drainEvents();
    EXPECT_EQ(ui.openedNames(), QStringList{billing_routes::plansSheet});
    ASSERT_TRUE(billing.shownSheet);
    // The offered plans priced above 0; the reloads ran once.
    ASSERT_EQ(billing.shownSheet->sheet().plans.size(), 1);
    // Of "free" at 0 and "sub-month" at 299 only the second is left, and "sub-year", known only to
    // allPlans(), is not added.
    EXPECT_EQ(billing.shownSheet->sheet().plans[0].id, "sub-month");
    EXPECT_EQ(billing.planLoads, 1);
    EXPECT_EQ(billing.rewardLoads, 1);

    // The index counts in the filtered list of the sheet: 0 is "sub-month", though it stands
    // second in offered.
    billing.shownSheet->pick(0);
    ASSERT_TRUE(waitUntil([&] { return billing.paymentSheets.size() == 1; }));
    // The plans sheet has closed. The payment sheet doesn't count here, since the fake records it
    // without opening anything on ui.
    EXPECT_EQ(ui.openCount(), 0);
    ASSERT_TRUE(billing.paymentSheets[0].plan);
    EXPECT_EQ(billing.paymentSheets[0].plan->id, "sub-month");
    EXPECT_TRUE(billing.paymentSheets[0].cardEnabled);
    EXPECT_TRUE(billing.paymentSheets[0].onPayPlanFromBalance);
    // The refresh after the payment.
    ASSERT_TRUE(waitUntil([&] { return fakes.session.backgroundChecks > 0 && billing.accountLoads >= 2; }));
    // The account is loaded again after the payment, the payment methods are not.
    EXPECT_EQ(billing.methodLoads, 1);

    // A refused gate: its message, no payment sheet.
    policy.disabled = {QStringLiteral("payment_v1")};
    // The single sheet counted below is the one from the earlier pick; the refused call must add
    // none.
    runSync(state->openPaymentForPlan(plan("sub-month", 299)));
    EXPECT_EQ(billing.paymentSheets.size(), 1u);
    EXPECT_EQ(ui.snackTexts().last(), "This version is no longer supported. Update Tavin VPN to continue.");
}

TEST_F(HomeBillingTest, TheBonusNeedsTelegram)
{
    auto state = make();
    EXPECT_FALSE(runSync(state->claimChannelReward()));
    EXPECT_EQ(billing.claims, 0);
    ASSERT_EQ(ui.snackTexts(), QStringList{"Link or sign in with Telegram first."});
    EXPECT_EQ(ui.snacks[0].options.duration, 3s);

    // Linking from the open plans sheet closes it and opens account security.
    auto sheet = state->openBillingPlansSheet();
    // The task runs up to its first real wait when it is called, so the sheet is already open here
    // without awaiting anything.
    ASSERT_TRUE(billing.shownSheet);
    runSync(billing.shownSheet->claimTrial());
    // The task ends only when the sheet closes, so this wait also shows that claimTrial() closed
    // it.
    runSync(std::move(sheet));
    ASSERT_EQ(ui.openedNames(), (QStringList{billing_routes::plansSheet, ui_routes::account}));
    EXPECT_EQ(ui.opened[1].properties["openAccountSecurity"], true);
    EXPECT_EQ(billing.claims, 0);

    billing.method = "telegram";
    // The default answer grants nothing, so the result is still false; the count of 1 is what
    // shows that the call went through this time.
    EXPECT_FALSE(runSync(state->claimChannelReward()));
    EXPECT_EQ(billing.claims, 1);
}

// The claim's answers on the home: each its own 3 s message, shown from the
// answer itself (the session check after a granted bonus rebuilds the page).
TEST_F(HomeBillingTest, EveryChannelBonusAnswerHasItsMessage)
{
    auto state = make();
    billing.method = "telegram";
    for (const ChannelBonusCase &c : channelBonusCases()) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the comparison below also fails on a second message or one
        // left from the case before.
        ui.snacks.clear();
        billing.claimAnswer = c.answer;
        EXPECT_EQ(runSync(state->claimChannelReward()), c.granted);
        ASSERT_EQ(ui.snackTexts(), QStringList{c.text});
        EXPECT_EQ(ui.snacks[0].options.duration, 3s);
    }
}

// The open plans sheet calls into the home's state: when a session check
// rebuilds the main page and that state goes, the sheet goes with it.
TEST_F(HomeBillingTest, ThePlansSheetGoesWithTheHomeThatOpenedIt)
{
    auto state = make();
    auto sheet = state->openBillingPlansSheet();
    ASSERT_EQ(ui.openCount(), 1);
    // The open sheet's task outlives the state here. Closing may come through the event loop,
    // hence the drain, and the task must still finish at the end without the state it was started
    // from.
    state.reset();
    drainEvents();
    EXPECT_EQ(ui.openCount(), 0);
    runSync(std::move(sheet));
}

TEST_F(HomeBillingTest, BalancePaymentMessages)
{
    auto state = make();
    billing.purchase.set_insufficient_funds(true);
    EXPECT_FALSE(runSync(state->payPlanFromBalance(plan("sub-x", 299))));
    // Clears the insufficient funds flag, so the success flag stands alone in the next answer.
    billing.purchase = {};
    billing.purchase.set_success(true);
    EXPECT_TRUE(runSync(state->payPlanFromBalance(plan("sub-x", 299))));
    // The purchase answer still says success, but the fake throws before returning it. The
    // exception's own text must not reach the user: the last message is the fixed one.
    billing.purchaseFailure = std::make_exception_ptr(AppException(QStringLiteral("raw backend text")));
    EXPECT_FALSE(runSync(state->payPlanFromBalance(plan("sub-x", 299))));
    EXPECT_EQ(ui.snackTexts(),
              (QStringList{"Not enough funds in the account.", "Subscription sub-x paid from balance",
                           "Could not pay for the subscription from the balance."}));
    for (const auto &snack : ui.snacks)
        EXPECT_EQ(snack.options.duration, 2s);
}

} // namespace

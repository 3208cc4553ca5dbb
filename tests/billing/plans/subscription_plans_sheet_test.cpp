// The plans sheet's state and opener without a window: the card values, the
// offer, a plan pick and a bonus claim with their guards, and the opener's
// reloads, which reach only a sheet that is still open.
#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"

#include "core/app_exception.h"
#include "settings/appearance_settings.h"
#include "common/qt_printers.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

SubscriptionPlan planOf(QString id, std::int64_t price, int days, QString mode = {}, std::int64_t gb = 0,
                        bool billable = false, QString description = {})
{
    SubscriptionPlan plan;
    plan.id = std::move(id);
    // Copied from plan.id, since `id` has already been moved from. Name and id are therefore equal
    // in these tests, which is why a card's key below ends in the id.
    plan.name = plan.id;
    plan.price = price;
    plan.durationDays = days;
    plan.planMode = std::move(mode);
    plan.includedTrafficGb = gb;
    plan.billable = billable;
    plan.description = std::move(description);
    return plan;
}

class PlansSheetTest : public ::testing::Test {
protected:
    // SubscriptionPlansSheetState takes no localization argument, so the English texts expected of
    // it depend on the app's locale being set before each test.
    void SetUp() override { runSync(AppearanceSettings::instance().setLocale(QString("en"))); }
};

TEST_F(PlansSheetTest, CardValues)
{
    struct Case {
        SubscriptionPlan plan;
        const char *days;
        double weekly;
        const char *firstLine;
        const char *trafficLine;
    };
    // The weekly price is price / days × 7, rounded to two decimals: 299 / 30 × 7 = 69.766… gives
    // 69.77, and 990 / 90 × 7 = 77. With 0 days nothing is divided and the full 150 is shown. Case
    // b shows that the mode is matched without regard to letter case or outer spaces; case c, that
    // a billable plan gets the 5G line even in STANDARD mode, and that a description replaces the
    // access line.
    const Case cases[] = {
        {planOf("a", 299, 30), "30 days", 69.77, "Access for 30 days",
         "Standard and Gaming modes: traffic is not charged"},
        {planOf("b", 99, 7, " tavin_5g "), "7 days", 99.00, "Access for 7 days",
         "Tavin 5G: no built-in traffic package included"},
        {planOf("c", 150, 0, "STANDARD", 0, true, "Custom"), "0 days", 150.00, "Custom",
         "Tavin 5G: no built-in traffic package included"},
        {planOf("d", 990, 90, "TAVIN_5G", 50), "90 days", 77.0, "Access for 90 days",
         "Built-in traffic package: 50 GB Tavin 5G"},
    };
    for (const Case &c : cases) {
        const PlanCardValues card = planCardValues(c.plan, 0, lookupAppLocalizations("en"));
        EXPECT_EQ(card.daysText, c.days) << c.plan.id.toStdString();
        EXPECT_DOUBLE_EQ(card.pricePerWeek, c.weekly) << c.plan.id.toStdString();
        ASSERT_EQ(card.lines.size(), 2);
        EXPECT_EQ(card.lines[0], c.firstLine) << c.plan.id.toStdString();
        EXPECT_EQ(card.lines[1], c.trafficLine) << c.plan.id.toStdString();
    }
    // The colour follows the card's position, not the plan: even indexes are blue and odd ones
    // violet.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(planCardValues(planOf("p", 1, 1), i, lookupAppLocalizations("en")).gradient,
                  i % 2 == 0 ? PlanCardGradient::blue : PlanCardGradient::violet);

    SubscriptionPlansSheet sheet;
    sheet.plans = {planOf("a", 299, 30)};
    SubscriptionPlansSheetState state(std::move(sheet));
    const QVariantMap shown = state.cards().at(0).toMap();
    EXPECT_EQ(shown["priceText"], "299 ₽");
    EXPECT_EQ(shown["forDaysText"], "for 30 days");
    EXPECT_EQ(shown["weeklyText"], "~69.77 ₽/week");
    EXPECT_EQ(shown["key"], "upgrade_buy_a");
    EXPECT_EQ(shown["buttonText"], "Choose plan");
}

// The days of a plan take the form their number asks for in each language:
// the card's duration and its first line.
TEST_F(PlansSheetTest, TheDaysOfAPlanInEachLanguage)
{
    // Arabic has the most rows because its form changes most: 1 and 2 are words without a numeral,
    // 7 takes the plural, and 30 and 365 share another form. The Russian abbreviation is the same
    // for 1 and 7.
    const struct {
        const char *language;
        int days;
        const char *duration;
        const char *access;
    } cases[] = {
        {"en", 1, "1 day", "Access for 1 day"},     {"en", 2, "2 days", "Access for 2 days"},
        {"ru", 1, "1 дн.", "Доступ на 1 дн."},      {"ru", 7, "7 дн.", "Доступ на 7 дн."},
        {"zh", 30, "30 天", "使用期 30 天"},        {"ar", 1, "يوم واحد", "وصول لمدة يوم واحد"},
        {"ar", 2, "يومين", "وصول لمدة يومين"},      {"ar", 7, "7 أيام", "وصول لمدة 7 أيام"},
        {"ar", 30, "30 يومًا", "وصول لمدة 30 يومًا"}, {"ar", 365, "365 يومًا", "وصول لمدة 365 يومًا"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.days));
        const PlanCardValues card = planCardValues(planOf("p", 99, c.days), 0, lookupAppLocalizations(c.language));
        EXPECT_EQ(card.daysText, QString::fromUtf8(c.duration));
        // value(0) yields an empty string for an empty list, so a missing line fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(card.lines.value(0), QString::fromUtf8(c.access));
    }
}

TEST_F(PlansSheetTest, OfferShownUntilClaimed)
{
    // The first argument is a claim made in this sheet, the second what the opener reports. Either
    // one being true hides the offer; an unknown report counts as not claimed.
    EXPECT_TRUE(channelOfferShown(false, std::nullopt));
    EXPECT_TRUE(channelOfferShown(false, false));
    EXPECT_FALSE(channelOfferShown(false, true));
    EXPECT_FALSE(channelOfferShown(true, false));
}

TEST_F(PlansSheetTest, APickClosesFirstAndASecondPickIsIgnored)
{
    QStringList events;
    // Left incomplete so that the payment stays in progress and the busy state can be examined.
    auto payment = SharedResult<bool>::create();
    SubscriptionPlansSheet sheet;
    sheet.plans = {planOf("a", 299, 30), planOf("b", 99, 7)};
    sheet.onClose = [&] { events << "close"; };
    sheet.onPlanSelected = [&](SubscriptionPlan plan) -> QCoro::Task<> {
        events << "pay " + plan.id;
        co_await payment->wait();
    };
    SubscriptionPlansSheetState state(sheet);
    state.pick(0);
    EXPECT_TRUE(state.busy());
    state.pick(1);
    // Checked without running the event loop: pick() has already called onClose and run
    // onPlanSelected up to its first wait. The second pick leaves no trace, neither a "pay b" nor
    // another "close".
    EXPECT_EQ(events, (QStringList{"close", "pay a"}));
    for (const QVariant &card : state.cards())
        EXPECT_EQ(card.toMap()["buttonText"], "Processing...");

    payment->complete(true);
    ASSERT_TRUE(waitUntil([&] { return !state.busy(); }));

    // The opener's failure clears busy and reaches the caller.
    SubscriptionPlansSheet failing = sheet;
    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // exception is kept in the task and surfaces where that is awaited.
    failing.onPlanSelected = [](SubscriptionPlan) -> QCoro::Task<> {
        throw AppException(QStringLiteral("payment failed"));
        co_return;
    };
    state.update(failing);
    // pickPlan() is awaited directly here, so the test can catch the exception. Busy must be
    // cleared on this path too, or every later pick would be ignored.
    EXPECT_THROW(runSync(state.pickPlan(sheet.plans[0])), AppException);
    EXPECT_FALSE(state.busy());
}

TEST_F(PlansSheetTest, ClaimingTheBonus)
{
    int linked = 0;
    int claims = 0;
    auto answer = SharedResult<bool>::create();
    SubscriptionPlansSheet sheet;
    sheet.onLinkTelegram = [&]() -> QCoro::Task<> {
        ++linked;
        co_return;
    };
    // `answer` is captured by reference and read at the call, so a later block can install a fresh
    // result without replacing this callback.
    sheet.onClaimChannelReward = [&]() -> QCoro::Task<bool> {
        ++claims;
        const bool granted = co_await answer->wait();
        co_return granted;
    };
    {
        // Without Telegram: only the linking, no flag changes.
        SubscriptionPlansSheetState state(sheet);
        runSync(state.claimTrial());
        EXPECT_EQ(linked, 1);
        EXPECT_EQ(claims, 0);
        EXPECT_FALSE(state.claiming());
        EXPECT_TRUE(state.offerShown());
    }
    // Changes the shared configuration for the blocks that follow. Each builds its own state from
    // it, so the claiming and claimed flags never carry over from one block to the next.
    sheet.telegramLinked = true;
    {
        // Refused: the offer stays for another try.
        SubscriptionPlansSheetState state(sheet);
        state.claim();
        EXPECT_TRUE(state.claiming());
        // The first claim is still waiting for `answer`, so this one must return without calling
        // the opener; the count below stays at 1.
        state.claim();
        EXPECT_EQ(claims, 1);
        answer->complete(false);
        ASSERT_TRUE(waitUntil([&] { return !state.claiming(); }));
        EXPECT_TRUE(state.offerShown());
    }
    {
        // Granted: hidden at once, though the opener still reports none.
        answer = SharedResult<bool>::create();
        // Completed before the claim starts, so the wait inside the callback ends without another
        // step from the test.
        answer->complete(true);
        SubscriptionPlansSheetState state(sheet);
        runSync(state.claimTrial());
        EXPECT_TRUE(state.claimed());
        EXPECT_FALSE(state.offerShown());
    }
    {
        SubscriptionPlansSheet failing = sheet;
        failing.onClaimChannelReward = []() -> QCoro::Task<bool> {
            throw AppException(QStringLiteral("claim failed"));
            co_return false;
        };
        SubscriptionPlansSheetState state(failing);
        // A failed claim reaches the caller, but it must also end the claiming state and leave the
        // offer up, so that the user can try again.
        EXPECT_THROW(runSync(state.claimTrial()), AppException);
        EXPECT_FALSE(state.claiming());
        EXPECT_TRUE(state.offerShown());
    }
}

TEST_F(PlansSheetTest, TheNewsChannelOpensThroughTheLauncher)
{
    QStringList opened;
    // The launcher is injected, so no browser is opened. It answers false, and openNewsChannel()
    // still has to finish without throwing.
    SubscriptionPlansSheetState state(SubscriptionPlansSheet{}, [&](QString url) -> QCoro::Task<bool> {
        opened << url;
        co_return false;
    });
    runSync(state.openNewsChannel());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("https://t.me/")) << opened[0].toStdString();
}

TEST_F(PlansSheetTest, ReloadsReachOnlyAnOpenSheet)
{
    ScriptedUiHost ui;
    ui.hold(billing_routes::plansSheet);
    // Two separate results let the test choose the moment of each answer: the plans arrive while
    // the sheet is open, the reward after it has closed.
    auto plans = SharedResult<QList<SubscriptionPlan>>::create();
    auto reward = SharedResult<std::optional<bool>>::create();
    QList<SubscriptionPlan> applied;
    PlansSheetReloads reloads;
    reloads.plans = [&]() -> QCoro::Task<QList<SubscriptionPlan>> {
        const QList<SubscriptionPlan> list = co_await plans->wait();
        co_return list;
    };
    reloads.channelReward = [&]() -> QCoro::Task<std::optional<bool>> {
        const std::optional<bool> value = co_await reward->wait();
        co_return value;
    };
    reloads.plansApplied = [&](const QList<SubscriptionPlan> &list) { applied = list; };

    SubscriptionPlansSheet sheet;
    sheet.plansLoading = true;
    // A QPointer becomes null when its object is deleted, which lets the test check below that
    // closing the sheet destroyed the state.
    QPointer<SubscriptionPlansSheetState> state;
    auto shown = showSubscriptionPlansSheet(ui, sheet, reloads, [&](SubscriptionPlansSheetState *s) { state = s; });
    // The callback has run before showSubscriptionPlansSheet() returns, so no waiting is needed to
    // reach the state.
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->plansEmpty() && state->plansLoading());
    // The state is the route's: the host deletes it after the view.
    EXPECT_EQ(ui.handedStates.value(ui.opened.back().handle.id()), state.data());

    // Two plans arrive and one is kept: the plan priced 0 is dropped, while "a" stays although it
    // is not billable. plansApplied receives the filtered list, not the raw answer.
    plans->complete(QList<SubscriptionPlan>{planOf("free", 0, 7), planOf("a", 299, 30)});
    ASSERT_TRUE(waitUntil([&] { return !state->plansLoading(); }));
    ASSERT_EQ(state->sheet().plans.size(), 1);
    EXPECT_EQ(state->sheet().plans[0].id, "a");
    EXPECT_EQ(applied, state->sheet().plans);

    // The sheet's close button closes its own route; a late answer is dropped.
    state->close();
    runSync(std::move(shown));
    EXPECT_EQ(ui.openCount(), 0);
    reward->complete(std::optional<bool>(true));
    // Gives the reward reload, resumed after its sheet has gone, a chance to run; it must not
    // touch the deleted state.
    drainEvents();
    EXPECT_FALSE(state);

    // A failed plan reload ends the loading and keeps the list.
    ui.hold(billing_routes::plansSheet);
    PlansSheetReloads failing;
    // Only this reload is set. The other two members stay empty, so the opener has to work without
    // them.
    failing.plans = []() -> QCoro::Task<QList<SubscriptionPlan>> {
        throw AppException(QStringLiteral("no plans"));
        co_return {};
    };
    auto again = showSubscriptionPlansSheet(ui, sheet, failing, [&](SubscriptionPlansSheetState *s) { state = s; });
    // `state` is null after the first sheet, so it is tested before use. `sheet` still has
    // plansLoading set, so the wait ends only when the failed reload clears it.
    ASSERT_TRUE(waitUntil([&] { return state && !state->plansLoading(); }));
    EXPECT_TRUE(state->plansEmpty());
    // Closes the route from the host's side instead of through the state, and the opener's task
    // must finish in this case too.
    ui.clearToRoot();
    runSync(std::move(again));
}

} // namespace

// The account screen's traffic and referral operations against the local
// TLS test server: a package from the balance and its failures, the package
// purchase through the payment sheet, the auto top-up switch while a change
// is held, the promo code's outcomes and a second apply during a held
// answer, and the promo block following the version policy.
#include "billing/billing_harness.h"

#include "billing/account/account_screen_state.h"

#include "common/fake_version_policy.h"
#include "common/qt_printers.h"
#include "common/sample_traffic_package.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using namespace usermanager;

namespace {

// How often `signal` of `object` is emitted from now on.
template <typename Object, typename Signal>
std::shared_ptr<int> countOf(Object *object, Signal signal)
{
    // The counter sits on the heap and the lambda holds its own reference, so a signal emitted
    // after the caller drops its copy still writes to live memory. The connection has no context
    // object and lasts until `object` is destroyed.
    auto count = std::make_shared<int>(0);
    QObject::connect(object, signal, [count] { ++*count; });
    return count;
}

// Every test gets a harness of its own, signed in before the body runs. The version policy is
// registered as a pointer to a member of this fixture, so its registration must end before the
// fixture does.
class AccountSectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setClientVersionPolicy(&policy);
        // The fallback is in place before the sign-in, so that a snapshot request made during it
        // already has an answer to get.
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.session.signInToAuthorized();
    }
    // TearDown runs while the members still exist, so the registered pointer is cleared before
    // `policy` is destroyed.
    void TearDown() override { setClientVersionPolicy(nullptr); }

    // The services hold raw pointers to the fixture's members. Each test keeps its screen in a
    // local variable, which is destroyed before them.
    std::unique_ptr<AccountScreenState> makeScreen()
    {
        AccountScreenServices services{&h.controller(), &h.payments, &ui, {}, {}};
        // Stands in for the real sheet: it records what it was given and finishes at once, so to
        // the screen the sheet is opened and closed within the same call. The recorded copy keeps
        // its callbacks, which a test can run later.
        services.paymentSheet = [this](UiHost &, PaymentSheet sheet) -> QCoro::Task<> {
            sheets.push_back(sheet);
            co_return;
        };
        return std::make_unique<AccountScreenState>(std::move(services));
    }

    BillingHarness h;
    FakeVersionPolicy policy;
    ScriptedUiHost ui;
    std::vector<PaymentSheet> sheets;
};

TEST_F(AccountSectionsTest, APackageFromTheBalanceCreditsTheFallbackBytes)
{
    auto screen = makeScreen();
    // With both credited amounts at zero, the bytes can only come from the purchased and gift
    // gigabytes.
    TrafficPackage package = sampleTrafficPackage();
    package.creditedBytes = 0;
    package.creditedGb = 0;
    h.server().enqueue(kBuyPackage, ok(PurchaseTrafficPackageWithBalanceResponse()));
    EXPECT_TRUE(runSync(screen->payTrafficPackageFromBalance(package)));
    EXPECT_EQ(callsOf(h.server(), kBuyPackage).at(0).request<PurchaseTrafficPackageWithBalanceRequest>().package_id(),
              "pkg-10");
    // 12 × 1073741824 bytes. The same quota reads 0 after failed purchases, so the whole amount
    // comes from this package.
    EXPECT_EQ(h.controller().trafficQuota().balanceBytes, 12884901888);
    EXPECT_TRUE(ui.snackTexts().isEmpty());
    EXPECT_EQ(screen->traffic().availableText, "12 GB");
}

TEST_F(AccountSectionsTest, APackageFromTheBalanceThatFailsShowsWhy)
{
    PurchaseTrafficPackageWithBalanceResponse poor;
    poor.set_insufficient_funds(true);
    PurchaseTrafficPackageWithBalanceResponse refused;
    refused.set_error_code("provider_disabled");
    struct Row {
        ScriptedAnswer answer;
        const char *snack;
    };
    // The first two failures arrive as ordinary replies with a field set, the third as a gRPC
    // status. The last row's "down" must not reach the user.
    const Row rows[] = {
        {ScriptedAnswer::reply(poor), "Not enough funds in the account."},
        {ScriptedAnswer::reply(refused), "This payment method is temporarily unavailable."},
        {ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"), "Could not process the payment. Try again."},
    };
    auto screen = makeScreen();
    for (const Row &row : rows) {
        // Emptied for each row, so the comparison below sees the snack of this purchase alone.
        ui.snacks.clear();
        h.server().enqueue(kBuyPackage, row.answer);
        EXPECT_FALSE(runSync(screen->payTrafficPackageFromBalance(sampleTrafficPackage())));
        // An ASSERT, because the next line reads the first snack and needs it to exist.
        ASSERT_EQ(ui.snackTexts(), QStringList{row.snack});
        EXPECT_EQ(ui.snacks[0].options.duration, 2s);
    }
    // Three failed purchases leave the balance at its start value, so nothing is credited ahead of
    // the answer.
    EXPECT_EQ(h.controller().trafficQuota().balanceBytes, 0);
}

TEST_F(AccountSectionsTest, BuyingAPackageOpensThePaymentSheetForIt)
{
    auto screen = makeScreen();
    TrafficPackage closed = sampleTrafficPackage();
    // A package that is not on sale stops before the version policy is asked, which the empty
    // `asked` list shows.
    closed.purchaseEnabled = false;
    runSync(screen->buyTrafficPackage(closed));
    EXPECT_TRUE(sheets.empty());
    EXPECT_TRUE(policy.asked.isEmpty());

    TrafficPackage open = sampleTrafficPackage();
    open.purchaseEnabled = true;
    // The sign-in may already have loaded snapshots, so the later check compares with this count
    // and not with zero.
    const size_t snapshotsBefore = callsTo(h.server(), paths::snapshot);
    runSync(screen->buyTrafficPackage(open));
    // One question in the list: the closed package asked none and the open one asked once before
    // its sheet came up.
    EXPECT_EQ(policy.asked, QStringList{"payment_v1"});
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_TRUE(sheets[0].trafficPackage);
    EXPECT_EQ(sheets[0].trafficPackage->packageId, "pkg-10");
    EXPECT_FALSE(sheets[0].plan);
    EXPECT_EQ(sheets[0].paymentController, &h.payments);
    // The sheet's balance payment is the package's.
    h.server().enqueue(kBuyPackage, ok(PurchaseTrafficPackageWithBalanceResponse()));
    // The callback runs after buyTrafficPackage has returned, so it relies on `screen` still being
    // alive here.
    EXPECT_TRUE(runSync(sheets[0].onPayFromBalance()));
    EXPECT_EQ(callsTo(h.server(), kBuyPackage), 1u);
    // Closing the sheet refreshed the screen (a forced session check).
    EXPECT_GT(callsTo(h.server(), paths::snapshot), snapshotsBefore);

    // A refusal by the policy leaves the count at the one sheet opened above.
    policy.disabled = {"payment_v1"};
    runSync(screen->buyTrafficPackage(open));
    EXPECT_EQ(sheets.size(), 1u);
    // The loads the sheet started end before the server goes.
    runSync(h.payments.loadPaymentMethods());
    runSync(h.payments.loadAccount());
}

TEST_F(AccountSectionsTest, TwoFastAutoTopUpTogglesSendOneChange)
{
    auto screen = makeScreen();
    // Connected before the first toggle, so that both edges of the busy flag are counted.
    const auto busy = countOf(screen.get(), &AccountScreenState::trafficBusyChanged);
    auto hold = std::make_shared<Hold>();
    SetTrafficAutoTopUpResponse on;
    on.set_traffic_auto_topup_enabled(true);
    h.server().enqueue(kSetAutoTopUp, ok(on).heldBy(hold));
    // Both tasks are created before the event loop runs again. The first sets the busy flag before
    // it waits, and the second finds it set and ends without a request.
    auto first = screen->toggleTrafficAutoTopUp(true);
    auto second = screen->toggleTrafficAutoTopUp(false);
    EXPECT_TRUE(screen->trafficBusy());
    // The second task is finished first, because the first cannot end while its answer is held.
    runSync(std::move(second));
    // The answer is released only after the request has reached the server, so the busy check
    // above falls inside the change.
    ASSERT_TRUE(waitUntil([&] { return callsTo(h.server(), kSetAutoTopUp) == 1; }));
    hold->release();
    runSync(std::move(first));
    EXPECT_EQ(callsTo(h.server(), kSetAutoTopUp), 1u);
    // The change that went out is the first one, to enabled; the toggle to false was dropped, not
    // queued.
    EXPECT_TRUE(callsOf(h.server(), kSetAutoTopUp).at(0).request<SetTrafficAutoTopUpRequest>().enabled());
    EXPECT_FALSE(screen->trafficBusy());
    // One emission when the change starts and one when it ends; the dropped toggle adds none.
    EXPECT_EQ(*busy, 2);
    EXPECT_TRUE(screen->traffic().autoTopUpEnabled);
    ASSERT_EQ(ui.snackTexts(), QStringList{"Traffic auto top-up enabled."});
    EXPECT_EQ(ui.snacks[0].options.duration, 4s);

    // A refusal shows the fixed text, not the backend's, and keeps the held value.
    SetTrafficAutoTopUpResponse refused;
    refused.set_message("internal: db locked");
    h.server().enqueue(kSetAutoTopUp, ScriptedAnswer::reply(refused));
    // The switch is on from the first half of the test, so a refused change to off has to leave it
    // on.
    runSync(screen->toggleTrafficAutoTopUp(false));
    EXPECT_EQ(ui.snackTexts().last(), "Could not change traffic auto top-up. Try again.");
    EXPECT_TRUE(screen->traffic().autoTopUpEnabled);
    EXPECT_FALSE(screen->trafficBusy());
}

TEST_F(AccountSectionsTest, PromoCodeOutcomes)
{
    auto screen = makeScreen();
    // Blanks only: a red request for a code, nothing sent.
    screen->setPromoCodeInput("   ");
    runSync(screen->applyPromoCode());
    EXPECT_EQ(screen->promoMessage(), "Enter a promo code.");
    EXPECT_TRUE(screen->promoMessageIsError());
    EXPECT_EQ(callsTo(h.server(), kPromo), 0u);

    paymentgateway::ApplyPromoCodeResponse bonus;
    bonus.set_amount_rub("150");
    paymentgateway::ApplyPromoCodeResponse again;
    again.set_already_redeemed(true);
    paymentgateway::ApplyPromoCodeResponse refused;
    refused.set_error_code("promo_code_invalid");
    struct Row {
        ScriptedAnswer answer;
        const char *message;
        bool isError;
    };
    // A code that was already redeemed is a plain notice and not an error, so its flag is false
    // like that of a fresh bonus.
    const Row rows[] = {
        {ok(bonus), "+150.00 ₽ added to your balance.", false},
        {ok(again), "This promo code has already been applied.", false},
        {ScriptedAnswer::reply(refused), "This promo code does not work.", true},
        // Offline: the localised fallback, never the gRPC text.
        {ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "connection refused"),
         "Could not process the payment. Try again.", true},
    };
    // Set once for all four rows: the field keeps its blanks, while the requests checked below
    // carry the trimmed "code1".
    screen->setPromoCodeInput("  code1 ");
    for (const Row &row : rows) {
        h.server().enqueue(kPromo, row.answer);
        runSync(screen->applyPromoCode());
        EXPECT_EQ(screen->promoMessage(), row.message);
        EXPECT_EQ(screen->promoMessageIsError(), row.isError) << row.message;
        EXPECT_FALSE(screen->promoBusy());
        // The input keeps its text for a retry.
        EXPECT_EQ(screen->promoCodeInput(), "  code1 ");
    }
    const auto calls = callsOf(h.server(), kPromo);
    // Four calls for four rows, which also confirms that the blank attempt never reached the
    // server.
    ASSERT_EQ(calls.size(), 4u);
    for (const auto &call : calls)
        EXPECT_EQ(call.request<paymentgateway::ApplyPromoCodeRequest>().code(), "code1");
    // The reloads the controller started end before the server goes.
    runSync(h.payments.loadAccount());
}

TEST_F(AccountSectionsTest, ASecondApplyDuringAHeldAnswerSendsNothing)
{
    auto screen = makeScreen();
    screen->setPromoCodeInput("SPRING");
    // Makes the policy's answer wait, so the first apply stops at the version gate before any
    // request is sent.
    policy.hold = SharedResult<>::create();
    auto hold = std::make_shared<Hold>();
    paymentgateway::ApplyPromoCodeResponse bonus;
    bonus.set_amount_rub("99.5");
    h.server().enqueue(kPromo, ok(bonus).heldBy(hold));
    auto first = screen->applyPromoCode();
    // While the version gate's answer is held, and then the backend's.
    screen->applyPromo();
    // Lets the first apply past the gate; its request then waits on the second hold, in the
    // server.
    policy.hold->complete();
    ASSERT_TRUE(waitUntil([&] { return callsTo(h.server(), kPromo) == 1; }));
    EXPECT_TRUE(screen->promoBusy());
    EXPECT_EQ(screen->promoMessage(), "");
    screen->applyPromo();
    // Gives a wrongly started second apply the chance to send its request before the count is
    // taken.
    drainEvents();
    hold->release();
    runSync(std::move(first));
    EXPECT_EQ(callsTo(h.server(), kPromo), 1u);
    // The backend's "99.5" is padded to two decimals.
    EXPECT_EQ(screen->promoMessage(), "+99.50 ₽ added to your balance.");
    // The policy was asked once, so both extra applies ended before the gate and not just before
    // the request.
    EXPECT_EQ(policy.asked, QStringList{"promo_code_v1"});
    EXPECT_FALSE(screen->promoBusy());
    runSync(h.payments.loadAccount());
}

TEST_F(AccountSectionsTest, ThePromoBlockFollowsThePolicy)
{
    auto screen = makeScreen();
    // Counts rebuilds of the referral view, so that a policy change is seen to cause exactly one.
    const auto rebuilt = countOf(screen.get(), &AccountScreenState::referralChanged);
    EXPECT_TRUE(screen->referral().promoShown);
    policy.disabled = {"promo_code_v1"};
    emit policy.policyChanged();
    EXPECT_EQ(*rebuilt, 1);
    EXPECT_FALSE(screen->referral().promoShown);
    policy.disabled.clear();
    emit policy.policyChanged();
    EXPECT_TRUE(screen->referral().promoShown);

    // A refused gate changes nothing of the promo state.
    policy.disabled = {"promo_code_v1"};
    // A text that is not blank, since a blank one would end the apply with its own message before
    // the policy is asked.
    screen->setPromoCodeInput("X");
    runSync(screen->applyPromoCode());
    EXPECT_EQ(screen->promoMessage(), "");
    EXPECT_EQ(callsTo(h.server(), kPromo), 0u);
    // The refusal is told in a snack bar, and the card's own message stays empty.
    EXPECT_EQ(ui.snackTexts(), QStringList{"This version is no longer supported. Update Tavin VPN to continue."});
}

} // namespace

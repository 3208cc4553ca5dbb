// The session's billing operations against the local TLS test server: plan
// and package purchases from the balance, auto renewal and auto top-up,
// extra seats, the channel bonus, and the account screen's refresh.
#include "common/private_keyring.h"
#include "billing/billing_harness.h"

#include "accounts/session_billing/idempotency_key.h"
#include "billing/account/account_screen_state.h"
#include "billing/payments/billing_failures.h"
#include "billing/billing_startup.h"
#include "billing/payments/payment_controller.h"

#include "backend/payment_gateway_service.h"
#include "settings/appearance_settings.h"
#include "settings/secure_storage.h"

#include <QCoreApplication>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using namespace usermanager;

namespace {

// Runs the session controller's billing calls against a scripted server and checks both the
// answers and the state the controller keeps. A test queues one-time answers with enqueue or
// standing ones with setFallback, always before the call that needs them, runs the coroutine to
// its end with runSync and then reads the recorded requests, such as the idempotency key taken out
// here. Where an answer must arrive late, a Hold keeps it back until the session or the screen has
// changed. The last test merges session profiles into the separate account security state.
QString keyOf(const RecordedCall &call)
{
    return QString::fromStdString(call.request<PurchaseSubscriptionWithBalanceRequest>().idempotency_key());
}

TEST(SessionBilling, PlanPurchaseSuccess)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    PurchaseSubscriptionWithBalanceResponse bought;
    bought.set_expires_at_unix(0);
    // Queued twice because each purchase uses up one answer.
    h.server().enqueue(kPurchase, ok(bought));
    h.server().enqueue(kPurchase, ok(bought));
    h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));

    const auto first = runSync(h.controller().purchaseSubscriptionWithBalance("sub-5g-month"));
    const auto second = runSync(h.controller().purchaseSubscriptionWithBalance("sub-5g-month"));
    EXPECT_TRUE(first.success());
    EXPECT_TRUE(second.success());

    const auto calls = callsOf(h.server(), kPurchase);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request<PurchaseSubscriptionWithBalanceRequest>().subscription_id(), "sub-5g-month");
    EXPECT_TRUE(keyOf(calls[0]).startsWith("subscription-balance-"));
    // Keys strictly increase even though the clock stands still.
    EXPECT_LT(keyOf(calls[0]).section('-', -1).toLongLong(), keyOf(calls[1]).section('-', -1).toLongLong());
    EXPECT_EQ(h.controller().status(), AuthGateStatus::authorized);
    EXPECT_TRUE(h.controller().offeredPlans().isEmpty());
    // Lower bounds, because a purchase refreshes the session and other refreshes may add calls of
    // their own. What matters is that two purchases bring at least two account loads.
    EXPECT_GE(callsTo(h.server(), kAccount), 2u);
    EXPECT_TRUE(h.payments.account());
    EXPECT_GE(callsTo(h.server(), paths::snapshot), 3u);
}

TEST(SessionBilling, PlanPurchaseExpiry)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    // No snapshot profile: the profile comes from the self info.
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(GetClientAppSnapshotResponse()));
    GetSelfInfoResponse self;
    // With neither a snapshot profile nor usable self info, the server names no plan. The id and
    // expiry checked below can then come only from the purchase: the id from the argument, the
    // expiry from the response.
    self.set_success(false);
    h.server().setFallback(paths::selfInfo, ScriptedAnswer::reply(self));
    PurchaseSubscriptionWithBalanceResponse bought;
    bought.set_expires_at_unix(1800000000);
    h.server().enqueue(kPurchase, ok(bought));
    runSync(h.controller().purchaseSubscriptionWithBalance("sub-year"));
    EXPECT_EQ(h.controller().subscriptionId(), QString("sub-year"));
    EXPECT_EQ(h.controller().subscriptionExpiresAt(), std::optional<qint64>(1800000000));
    EXPECT_GE(callsTo(h.server(), paths::selfInfo), 1u);

    // Zero stands for no expiry. It has to clear the 1800000000 stored by the first purchase, and
    // must not be kept as a date in 1970.
    bought.set_expires_at_unix(0);
    h.server().enqueue(kPurchase, ok(bought));
    runSync(h.controller().purchaseSubscriptionWithBalance("sub-year"));
    EXPECT_FALSE(h.controller().subscriptionExpiresAt());
}

// A purchase can fail in three ways: with an answer made locally when signed out, with an answer
// that carries the refusal, or with a thrown gRPC error. Only the signed-out case changes the
// session's status.
TEST(SessionBilling, PlanPurchaseFailures)
{
    {
        // Signed out: sign-out, "unauthorized", no call.
        BillingHarness h(std::make_shared<FakeSecureValueStore>());
        const auto answer = runSync(h.controller().purchaseSubscriptionWithBalance("sub-month"));
        EXPECT_FALSE(answer.success());
        EXPECT_EQ(answer.error_code(), "unauthorized");
        EXPECT_EQ(answer.message(), "unauthorized");
        // No request was recorded, so the "unauthorized" answer was made by the controller without
        // asking the server.
        EXPECT_EQ(callsTo(h.server(), kPurchase), 0u);
        EXPECT_EQ(h.controller().status(), AuthGateStatus::unauthenticated);
    }
    {
        BillingHarness h;
        h.session.signInToAuthorized();
        // This gRPC failure is turned into an ordinary answer with insufficient_funds set. The
        // text is matched whatever its case, and the message keeps its capitals but loses the
        // outer spaces.
        h.server().enqueue(kPurchase,
                           ScriptedAnswer::fail(grpc::StatusCode::FAILED_PRECONDITION, " Insufficient Funds "));
        auto answer = runSync(h.controller().purchaseSubscriptionWithBalance("sub-month"));
        EXPECT_TRUE(answer.insufficient_funds());
        EXPECT_EQ(answer.error_code(), "insufficient_funds");
        EXPECT_EQ(answer.message(), "Insufficient Funds");
        EXPECT_EQ(h.controller().status(), AuthGateStatus::authorized);

        // A refusal in the answer is returned unchanged.
        PurchaseSubscriptionWithBalanceResponse refused;
        refused.set_error_code("subscription_not_found");
        h.server().enqueue(kPurchase, ScriptedAnswer::reply(refused));
        answer = runSync(h.controller().purchaseSubscriptionWithBalance("sub-quarter"));
        EXPECT_EQ(answer.error_code(), "subscription_not_found");
        // "sub-quarter" is used in this call alone, so finding it in the controller would mean
        // that the plan was stored before the answer was checked.
        EXPECT_NE(h.controller().subscriptionId(), QString("sub-quarter"));

        h.server().enqueue(kPurchase, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
        // 14 is gRPC's UNAVAILABLE. An outage reaches the caller as an error, not as an answer,
        // and does not sign the user out.
        EXPECT_EQ(statusOf(h.controller().purchaseSubscriptionWithBalance("sub-month")), 14);
        EXPECT_EQ(h.controller().status(), AuthGateStatus::authorized);
    }
}

// The expected order is purchase, refused token, refresh, purchase again with the new token,
// refused again, sign-out. A refresh that succeeds is thus tried once per call and not in a loop.
TEST(SessionBilling, UnauthenticatedAfterRefreshSignsOut)
{
    auto keyring = privateKeyring();
    // Written before the harness is built, so that it starts with a stored session and the erasure
    // at sign-out can be checked in the same keyring.
    runSync(keyring->write("grpc_access_token", "kr-access"));
    runSync(keyring->write("grpc_refresh_token", "kr-refresh"));
    runSync(keyring->write("grpc_user_id", "kr-user"));
    BillingHarness h(defaultSecureValueStore());
    h.session.signInToAuthorized();
    RefreshTokenResponse refreshed;
    refreshed.set_success(true);
    refreshed.set_access_token("kr-access-2");
    h.server().enqueue(kPurchase, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "token expired"));
    h.server().enqueue(paths::refreshToken, ScriptedAnswer::reply(refreshed));
    h.server().enqueue(kPurchase, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "token expired"));

    EXPECT_EQ(statusOf(h.controller().purchaseSubscriptionWithBalance("sub-month")), 16);
    // The first attempt and one retry; a third would mean that a second refresh had been made.
    EXPECT_EQ(callsTo(h.server(), kPurchase), 2u);
    EXPECT_EQ(h.controller().status(), AuthGateStatus::unauthenticated);
    // Sign-out removes the refreshed access token as well as the stored refresh token, so a
    // restart cannot bring the refused session back.
    EXPECT_FALSE(runSync(keyring->read("grpc_access_token")));
    EXPECT_FALSE(runSync(keyring->read("grpc_refresh_token")));
}

// An answer that belongs to a session already ended must still reach its caller, but must not
// write into the session that followed. The test signs in as another user while the purchase is in
// flight.
TEST(SessionBilling, AHeldPurchaseLeavesTheNextSessionAlone)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    auto hold = std::make_shared<Hold>();
    PurchaseSubscriptionWithBalanceResponse bought;
    bought.set_expires_at_unix(1900000000);
    h.server().enqueue(kPurchase, ok(bought).heldBy(hold));
    auto purchase = h.controller().purchaseSubscriptionWithBalance("sub-old");
    // The request has to be at the server before the logout; otherwise the purchase might end as a
    // signed-out call and nothing would arrive late.
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(h.server(), kPurchase) == 1; })));

    runSync(h.controller().logout());
    h.server().enqueue(paths::authenticate,
                       ScriptedAnswer::reply(signedInAnswer("access-new", "refresh-new", "user-2")));
    GetClientAppSnapshotResponse snapshot = snapshotAnswer(true);
    // Unlike "sub-old" and its expiry of 1900000000, so a late write by the first session's
    // purchase would show.
    snapshot.mutable_profile()->set_subscription_id("sub-new");
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshot));
    ASSERT_TRUE(runSync(h.controller().signInWithLoginPassword("next", "pass-word-2")));
    const auto subscriptionBefore = h.controller().subscriptionId();
    const auto expiryBefore = h.controller().subscriptionExpiresAt();
    // Taken after the second sign-in has finished, so any further snapshot call would come from
    // the late purchase.
    const size_t snapshotsBefore = callsTo(h.server(), paths::snapshot);

    hold->release();
    // The caller gets its success although the session is gone. What is dropped is the effect on
    // the controller: no plan, no expiry and no refresh.
    const auto answer = runSync(std::move(purchase));
    EXPECT_TRUE(answer.success());
    EXPECT_EQ(h.controller().subscriptionId(), subscriptionBefore);
    EXPECT_EQ(h.controller().subscriptionExpiresAt(), expiryBefore);
    EXPECT_EQ(callsTo(h.server(), paths::snapshot), snapshotsBefore);
    EXPECT_EQ(h.controller().status(), AuthGateStatus::authorized);
    EXPECT_EQ(h.session.api.accessToken(), QString("access-new"));
}

// The controller stores what the response says, not what was asked for. Both switches are
// therefore answered with the opposite of the request.
TEST(SessionBilling, AutoRenewAndAutoTopUpTakeTheBackendsValue)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    SetAutoRenewResponse renew;
    renew.set_auto_renew(false);
    h.server().enqueue(kSetAutoRenew, ok(renew));
    runSync(h.controller().setAutoRenewEnabled(true));
    EXPECT_TRUE(callsOf(h.server(), kSetAutoRenew).at(0).request<SetAutoRenewRequest>().enabled());
    // Asked for true, answered false: false is kept.
    EXPECT_EQ(h.controller().autoRenew(), std::optional<bool>(false));

    SetAutoRenewResponse refused;
    refused.set_error_code("card_bind_failed");
    h.server().enqueue(kSetAutoRenew, ScriptedAnswer::reply(refused));
    // Caught by hand and not with EXPECT_THROW, because the text is checked too, and
    // std::current_exception() yields the error only while it is being handled.
    try {
        runSync(h.controller().setAutoRenewEnabled(true));
        ADD_FAILURE() << "no failure";
    } catch (const PaymentMessageException &error) {
        // The code "card_bind_failed" is turned into a sentence for the user; the response carries
        // no message of its own.
        EXPECT_EQ(error.message(), "Could not bind the card.");
        EXPECT_EQ(billingFailureText(std::current_exception()), "Could not bind the card.");
    }

    SetTrafficAutoTopUpResponse topUp;
    topUp.set_traffic_auto_topup_enabled(true);
    h.server().enqueue(kSetAutoTopUp, ok(topUp));
    runSync(h.controller().setTrafficAutoTopUp(false));
    EXPECT_TRUE(h.controller().trafficQuota().autoTopUpEnabled);
    SetTrafficAutoTopUpResponse topUpRefused;
    // Neither success nor an error code is set, and that alone counts as a refusal.
    h.server().enqueue(kSetAutoTopUp, ScriptedAnswer::reply(topUpRefused));
    EXPECT_THROW(runSync(h.controller().setTrafficAutoTopUp(false)), PaymentMessageException);

    GetAutoRenewStatusResponse status;
    status.set_auto_renew(true);
    status.set_card_bound(true);
    h.server().enqueue(kAutoRenewStatus, ok(status));
    EXPECT_TRUE(runSync(h.controller().loadAutoRenewStatus()));
    EXPECT_EQ(h.controller().cardBound(), std::optional<bool>(true));
    h.server().enqueue(kAutoRenewStatus, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // A failed status load is reported as false and does not throw. The value of the load before
    // it stays, so autoRenew remains true.
    EXPECT_FALSE(runSync(h.controller().loadAutoRenewStatus()));
    EXPECT_EQ(h.controller().autoRenew(), std::optional<bool>(true));
}

// Device limits, the channel bonus and the referral information share one rule here: useful data
// in a refusal is taken over, and a refusal without any does not erase what is held.
TEST(SessionBilling, SeatsBonusAndReferral)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    CancelExtraDeviceSeatResponse cancelRefused;
    cancelRefused.set_error_code("seat_not_found");
    // The refusal carries the current limit, and the controller takes it over although the
    // cancellation failed. The purchase below then raises it from 3 to 4.
    cancelRefused.mutable_device_limit_state()->set_effective_limit(3);
    h.server().enqueue(kCancelSeat, ScriptedAnswer::reply(cancelRefused));
    const auto cancelled = runSync(h.controller().cancelExtraDeviceSeat("seat-9"));
    EXPECT_FALSE(cancelled.success());
    EXPECT_EQ(callsOf(h.server(), kCancelSeat).at(0).request<CancelExtraDeviceSeatRequest>().seat_id(), "seat-9");
    ASSERT_TRUE(h.controller().deviceLimitState());
    EXPECT_EQ(h.controller().deviceLimitState()->effective_limit(), 3);

    PurchaseExtraDeviceSeatResponse seat;
    seat.mutable_device_limit_state()->set_effective_limit(4);
    h.server().enqueue(kBuySeat, ok(seat));
    runSync(h.controller().purchaseExtraDeviceSeat());
    EXPECT_EQ(h.controller().deviceLimitState()->effective_limit(), 4);
    EXPECT_TRUE(QString::fromStdString(
                    callsOf(h.server(), kBuySeat).at(0).request<PurchaseExtraDeviceSeatRequest>().idempotency_key())
                    .startsWith("extra-device-seat-"));

    ClaimChannelSubscriptionRewardResponse already;
    // Outer spaces and capitals in the code do not matter. A bonus already issued counts as
    // success with claimed() false, so the caller can tell it from one issued just now.
    already.set_error_code("  Already_Claimed ");
    already.set_message("bonus was issued");
    h.server().enqueue(kClaim, ScriptedAnswer::reply(already));
    GetChannelSubscriptionRewardStatusResponse rewardStatus;
    rewardStatus.set_claimed(true);
    h.server().setFallback(kRewardStatus, ok(rewardStatus));
    GetReferralInfoResponse referral;
    referral.set_referral_code("REF1");
    h.server().setFallback(kReferral, ok(referral));
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    // Counted just before the claim, since signing in may have loaded snapshots too; the claim has
    // to add exactly one.
    const size_t snapshotsBefore = callsTo(h.server(), paths::snapshot);
    const auto claim = runSync(h.controller().claimChannelReward());
    EXPECT_TRUE(claim.success());
    EXPECT_FALSE(claim.claimed());
    EXPECT_EQ(claim.message(), "bonus was issued");
    EXPECT_EQ(h.controller().channelRewardClaimed(), std::optional<bool>(true));
    EXPECT_EQ(callsTo(h.server(), paths::snapshot), snapshotsBefore + 1);
    // Polled, because the claim can return before the referral information has arrived.
    ASSERT_TRUE(runSync(eventually([&] { return h.controller().referralInfo() != nullptr; })));
    EXPECT_EQ(h.controller().referralInfo()->referral_code(), "REF1");

    // A refused referral load keeps the held information.
    h.server().setFallback(kReferral, ScriptedAnswer::reply(GetReferralInfoResponse()));
    // The default response has success unset, which makes it a refusal; the call then returns the
    // earlier REF1 and not an empty object.
    EXPECT_EQ(runSync(h.controller().loadReferralInfo())->referral_code(), "REF1");
}

TEST(SessionBilling, PackagePurchaseFromTheBalance)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    PurchaseTrafficPackageWithBalanceResponse bought;
    bought.mutable_package()->set_credited_bytes(12);
    h.server().enqueue(kBuyPackage, ok(bought));
    std::vector<QString> lines;
    // The sink holds a reference to `lines`, so it is removed as soon as the call is over and
    // cannot outlive the vector.
    const int sink = Logger::instance().addSink([&](const QString &line) { lines.push_back(line); });
    const auto answer = runSync(h.controller().purchaseTrafficPackageWithBalance(10, " pkg-10 "));
    Logger::instance().removeSink(sink);
    EXPECT_TRUE(answer.success());
    const auto request = callsOf(h.server(), kBuyPackage).at(0).request<PurchaseTrafficPackageWithBalanceRequest>();
    // The spaces around " pkg-10 " are gone in the request, and in the log line checked below as
    // well.
    EXPECT_EQ(request.package_id(), "pkg-10");
    EXPECT_TRUE(QString::fromStdString(request.idempotency_key()).startsWith("traffic-package-balance-"));
    // The response gives the bytes credited, and the quota shows them without waiting for another
    // load.
    EXPECT_EQ(h.controller().trafficQuota().balanceBytes, 12);
    EXPECT_EQ(h.controller().trafficQuota().routeCode, "TAVIN_5G");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains("➡️ Request purchaseTrafficPackageWithBalance: packageId=pkg-10 host=");
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains(
            "⬅️ Response purchaseTrafficPackageWithBalance: success=true, errorCode=\"\", insufficientFunds=false");
    }));

    h.server().enqueue(kBuyPackage, ScriptedAnswer::fail(grpc::StatusCode::FAILED_PRECONDITION, "insufficient funds"));
    const auto poor = runSync(h.controller().purchaseTrafficPackageWithBalance(10, "pkg-10"));
    EXPECT_TRUE(poor.insufficient_funds());
    // The refused purchase leaves the 12 bytes of the first one: nothing is credited before the
    // answer is known to be a success.
    EXPECT_EQ(h.controller().trafficQuota().balanceBytes, 12);
}

// Covers what a refresh loads, and what becomes of one still running when its screen is disposed,
// deleted or left without a session. The blocks share one harness, so the call counts add up from
// one to the next.
TEST(SessionBilling, AccountScreenRefresh)
{
    BillingHarness h;
    h.session.signInToAuthorized();
    h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    // Loads the account beforehand, so that refresh(false) finds it held and asks for everything
    // but the account; refresh(true) asks for it again.
    runSync(h.payments.loadAccount());
    const size_t accountsBefore = callsTo(h.server(), kAccount);
    {
        AccountScreenState screen(AccountScreenServices{&h.controller(), &h.payments, nullptr, {}, {}});
        runSync(screen.refresh(false));
        EXPECT_EQ(callsTo(h.server(), kAccount), accountsBefore);
        for (const auto &path : {kReferral, kRewardStatus, kDevices, kAutoRenewStatus, kAutoTopUpStatus})
            EXPECT_EQ(callsTo(h.server(), path), 1u) << path;
        ASSERT_EQ(screen.plans().size(), 1);
        EXPECT_EQ(screen.plans()[0].id, "sub-5g-month");

        runSync(screen.refresh(true));
        EXPECT_EQ(callsTo(h.server(), kAccount), accountsBefore + 1);
    }
    {
        // Closed while loading: the plans it reloads are not shown.
        AccountScreenState screen(AccountScreenServices{&h.controller(), &h.payments, nullptr, {}, {}});
        auto hold = std::make_shared<Hold>();
        h.server().enqueue(kReferral, ok(GetReferralInfoResponse()).heldBy(hold));
        auto refresh = screen.refresh(true);
        // The third referral call: the first block made one in each of its two refreshes. Waiting
        // for it makes sure that this refresh is stopped halfway when the screen is disposed.
        ASSERT_TRUE(runSync(eventually([&] { return callsTo(h.server(), kReferral) == 3; })));
        screen.dispose();
        // Read after dispose() and before the answer is let go, so any difference at the end comes
        // from the refresh that was still running.
        const auto plansBefore = screen.plans();
        hold->release();
        runSync(std::move(refresh));
        EXPECT_EQ(screen.plans(), plansBefore);
    }
    {
        // Destroyed while loading: the refresh ends without touching it.
        auto *screen = new AccountScreenState(AccountScreenServices{&h.controller(), &h.payments, nullptr, {}, {}});
        auto hold = std::make_shared<Hold>();
        h.server().enqueue(kReferral, ok(GetReferralInfoResponse()).heldBy(hold));
        auto refresh = screen->refresh(true);
        // One more than in the block before, for the same reason: the refresh has to be suspended
        // in this call when the screen is deleted.
        ASSERT_TRUE(runSync(eventually([&] { return callsTo(h.server(), kReferral) == 4; })));
        // The coroutine outlives its screen here. After the release it has to notice that the
        // object is gone before using any member.
        delete screen;
        hold->release();
        runSync(std::move(refresh));
    }
    {
        // Signed out: the payment controller is reset, nothing is loaded.
        runSync(h.controller().logout());
        // Counts calls to every path, taken after the logout so that the logout's own traffic is
        // left out.
        const size_t before = h.server().calls().size();
        AccountScreenState screen(AccountScreenServices{&h.controller(), &h.payments, nullptr, {}, {}});
        runSync(screen.refresh(true));
        EXPECT_EQ(h.server().calls().size(), before);
        // The account loaded earlier in this test was still held by the payment controller, so its
        // absence shows that the refresh cleared it.
        EXPECT_FALSE(h.payments.account());
    }
}

TEST(AccountSecurity, StateFromTheSessionAndMerging)
{
    BillingHarness h;
    // Signed in with a login and a password; the snapshot's profile names an
    // e-mail address and no login.
    h.server().enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("access-2", "refresh-2", "user-1")));
    GetClientAppSnapshotResponse snapshot = snapshotAnswer(true);
    // Outer spaces and capitals are removed when the state is built, so the address compares equal
    // however the profile spells it.
    snapshot.mutable_profile()->set_email(" Neo@Example.ORG ");
    snapshot.mutable_profile()->set_password_auth_configured(false);
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshot));
    ASSERT_TRUE(runSync(h.controller().signInWithLoginPassword("neo", "pass-word-1")));
    AccountSecurityController security(AccountSecurityState::fromSession(h.controller()));
    EXPECT_FALSE(security.state().telegramLinked);
    EXPECT_EQ(security.state().email, QString("neo@example.org"));
    EXPECT_FALSE(security.state().passwordConfigured); // the profile's flag wins over the method
    EXPECT_FALSE(security.state().confirmedAt);

    // A later profile that links Telegram and sets up the password: the flags turn on.
    snapshot.mutable_profile()->set_telegram_linked(true);
    snapshot.mutable_profile()->set_password_auth_configured(true);
    // The new answer has to be installed and the session refreshed before the sync, which reads
    // the controller and not the server.
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshot));
    runSync(h.controller().refreshSession());
    int notified = 0;
    QObject::connect(&security, &AccountSecurityController::stateChanged, [&] { ++notified; });
    security.syncFromSession(h.controller());
    // Two flags changed in this sync, but the signal came once.
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(security.state().telegramLinked);
    EXPECT_TRUE(security.state().passwordConfigured);
    // ... and a sync never turns them off again.
    snapshot.mutable_profile()->set_telegram_linked(false);
    h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshot));
    runSync(h.controller().refreshSession());
    security.syncFromSession(h.controller());
    // The second sync notifies as well, although the Telegram flag stayed on against the profile's
    // false.
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(security.state().telegramLinked);
    const auto confirmed = QDateTime::currentDateTime();
    const auto withTime = security.state().copyWith({.confirmedAt = confirmed});
    EXPECT_EQ(withTime.confirmedAt, confirmed);
    // An empty confirmedAt in the arguments means that the old value is kept, so removing the time
    // needs a flag of its own.
    EXPECT_FALSE(withTime.copyWith({.clearConfirmedAt = true}).confirmedAt);
}

} // namespace

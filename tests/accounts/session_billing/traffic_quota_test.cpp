// The quota summary: building it from the three reports, merging a report
// into the held summary, the purchase update, and idempotency keys.
#include "accounts/session_billing/idempotency_key.h"
#include "accounts/session_billing/subscription_plan.h"
#include "accounts/session_billing/traffic_quota_summary.h"
#include "common/manual_clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavin;

namespace {

// 1,073,741,824 bytes, typed as 64 bits because products such as 50 * GiB do not fit in an int.
constexpr std::int64_t GiB = std::int64_t(1) << 30;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The summary as it stands before a report comes in. The 20 GB, the status and the package "old"
// are set so that a test can tell a kept value from one that was replaced or reset.
TrafficQuotaSummary held(std::int64_t balance, std::int64_t used = 0, std::int64_t total = 0)
{
    TrafficQuotaSummary summary;
    summary.routeCode = "TAVIN_5G";
    summary.includedTrafficGb = 20;
    summary.balanceBytes = balance;
    summary.usedBytes = used;
    summary.totalBytes = total;
    summary.status = "available";
    TrafficPackage package;
    package.packageId = "old";
    summary.packages = {package};
    return summary;
}

// The credited bytes are set apart from the 12 credited GB, so a test can check that the bytes are
// taken as sent and not worked out from the gigabytes.
usermanager::TrafficPackageAction action(const char *id, std::uint64_t creditedBytes)
{
    usermanager::TrafficPackageAction a;
    a.set_package_id(id);
    a.set_display_name("10 GB");
    a.set_display_name_en("10 GB");
    a.set_purchased_gb(10);
    a.set_gift_gb(2);
    a.set_credited_gb(12);
    a.set_credited_bytes(creditedBytes);
    a.set_price_rub(199);
    a.set_purchase_enabled(true);
    a.set_active(true);
    return a;
}

TEST(TrafficQuota, ReportsWithoutAmountsKeepTheHeldOnes)
{
    // No amounts, status "unavailable": amounts and status stay, the flag and packages follow.
    usermanager::GetSelfInfoResponse report;
    report.set_quota_status("unavailable");
    report.set_traffic_auto_topup_enabled(true);
    *report.add_traffic_package_actions() = action("new", 5);
    // The report is merged into a held 5 GiB, which it does not mention.
    TrafficQuotaSummary merged = applySelfInfoQuota(held(5 * GiB), report);
    EXPECT_EQ(merged.balanceBytes, 5 * GiB);
    EXPECT_EQ(merged.status, "available");
    EXPECT_TRUE(merged.autoTopUpEnabled);
    // The list is replaced and not appended to: one package, and it is the new one.
    ASSERT_EQ(merged.packages.size(), 1);
    EXPECT_EQ(merged.packages[0].packageId, "new");
    EXPECT_EQ(merged.packages[0].creditedBytes, 5);
    EXPECT_TRUE(merged.packages[0].purchaseEnabled);

    // No packages in the report: the held ones stay.
    report.clear_traffic_package_actions();
    // Spaces and capitals are put in on purpose; the held package must survive this spelling too.
    report.set_quota_status(" Not_Billable ");
    EXPECT_EQ(applySelfInfoQuota(held(5 * GiB), report).packages[0].packageId, "old");

    // "exhausted" is a real answer: it replaces the summary.
    report.set_quota_status("exhausted");
    merged = applySelfInfoQuota(held(5 * GiB), report);
    // The report carries no balance, so a replaced summary reads 0 and not the held 5 GiB. The 20
    // included GB are gone for the same reason.
    EXPECT_EQ(merged.balanceBytes, 0);
    EXPECT_EQ(merged.status, "exhausted");
    EXPECT_EQ(merged.includedTrafficGb, 0);

    // A profile without any quota field leaves a summary with data alone.
    usermanager::GetMeResponse profile;
    profile.set_login("someone");
    // A login says nothing about quota, so this profile counts as having no quota field.
    EXPECT_FALSE(meHasQuotaFields(profile));
    TrafficQuotaSummary withData;
    // The flag alone makes the summary count as holding data, even with all amounts at zero.
    withData.quotaLimitExceeded = true;
    EXPECT_TRUE(applyProfileQuota(withData, profile).quotaLimitExceeded);
    // ... but replaces an empty one.
    EXPECT_EQ(applyProfileQuota(TrafficQuotaSummary{}, profile).routeCode, "");

    // A present zero counts as a field.
    profile.set_traffic_used_bytes(0);
    // What counts is whether the field is present, not its value. A test for non-zero would take a
    // fully used or empty quota for a missing one.
    EXPECT_TRUE(meHasQuotaFields(profile));
    // Cleared so that the next check rests on the included bytes alone.
    profile.clear_traffic_used_bytes();
    profile.set_included_traffic_bytes(0);
    EXPECT_TRUE(meHasQuotaFields(profile));
    usermanager::GetSelfInfoResponse bare;
    EXPECT_FALSE(selfInfoHasQuotaFields(bare));
    // Presence decides for text as well: an empty plan mode is still a field.
    bare.set_plan_mode("");
    EXPECT_TRUE(selfInfoHasQuotaFields(bare));
}

TEST(TrafficQuota, ProfileBuildsIncludedTraffic)
{
    usermanager::GetMeResponse profile;
    profile.set_plan_mode("TAVIN_5G");
    profile.set_included_traffic_gb(50);
    profile.set_included_traffic_bytes(50 * GiB);
    // The field is unsigned and holds 2^64 - 1 here, while the summary's signed range ends at 2^63
    // - 1. A plain cast would give -1.
    profile.set_traffic_balance_bytes(std::numeric_limits<std::uint64_t>::max());
    profile.set_traffic_used_bytes(3);
    profile.set_quota_limit_exceeded(true);
    const TrafficQuotaSummary summary = quotaSummaryFromMe(profile);
    EXPECT_EQ(summary.includedTrafficGb, 50);
    EXPECT_EQ(summary.includedTrafficBytes, 50 * GiB);
    EXPECT_EQ(summary.balanceBytes, kMax); // an unsigned wire value beyond the range saturates
    EXPECT_TRUE(summary.quotaLimitExceeded);
    // An answer with nothing set gives zero amounts.
    EXPECT_EQ(quotaSummaryFromSelfInfo(usermanager::GetSelfInfoResponse()).includedTrafficGb, 0);
}

TEST(TrafficQuota, RouteQuotaState)
{
    XrayTrafficQuotaState state;
    // A route state with no status must still leave a usable one, here "available", while its
    // amounts are taken.
    state.set_status(XRAY_QUOTA_STATUS_UNSPECIFIED);
    state.set_balance_bytes(7);
    state.set_used_bytes(3);
    state.set_total_bytes(10);
    state.set_quota_limit_exceeded(true);
    state.set_traffic_auto_topup_enabled(true);
    // The held balance of 1 differs from the reported 7, so the checks show which one was used.
    TrafficQuotaSummary current = held(1);
    TrafficQuotaSummary next = applyRouteQuotaState(current, state);
    EXPECT_EQ(next.status, "available");
    EXPECT_EQ(next.balanceBytes, 7);
    EXPECT_EQ(next.usedBytes, 3);
    EXPECT_EQ(next.totalBytes, 10);
    EXPECT_TRUE(next.quotaLimitExceeded);
    EXPECT_TRUE(next.autoTopUpEnabled);
    // The route state has no included traffic or packages, so both must come through from the held
    // summary.
    EXPECT_EQ(next.includedTrafficGb, 20);
    EXPECT_EQ(next.packages.size(), 1);

    const std::pair<XrayQuotaStatus, const char *> statuses[] = {{XRAY_QUOTA_STATUS_AVAILABLE, "available"},
                                                                 {XRAY_QUOTA_STATUS_LOW, "low"},
                                                                 {XRAY_QUOTA_STATUS_EXHAUSTED, "exhausted"},
                                                                 {XRAY_QUOTA_STATUS_NOT_BILLABLE, "not_billable"}};
    for (const auto &[status, name] : statuses) {
        state.set_status(status);
        EXPECT_EQ(applyRouteQuotaState(TrafficQuotaSummary{}, state).status, name);
    }
    // The state still has the loop's last status. An empty summary has no route code, and the
    // update fills it in.
    EXPECT_EQ(applyRouteQuotaState(TrafficQuotaSummary{}, state).routeCode, "TAVIN_5G");
}

TEST(TrafficQuota, RemainingFraction)
{
    // The divisor is the total of 10, since balance plus used is only 4: 3 / 10.
    EXPECT_DOUBLE_EQ(remainingFraction(held(3, 1, 10)), 0.3);
    // Nothing to divide by gives 0 and not NaN.
    EXPECT_DOUBLE_EQ(remainingFraction(held(0, 0, 0)), 0.0);
    // Balance plus used is 12, more than the total of 10, so 12 is the divisor and the result
    // stays at or below 1.
    EXPECT_DOUBLE_EQ(remainingFraction(held(8, 4, 10)), 8.0 / 12.0);
    // Balance plus used would overflow here; the answer must still be a full 1.0.
    EXPECT_DOUBLE_EQ(remainingFraction(held(kMax, kMax, 0)), 1.0);
    // A negative balance is clamped to 0.
    EXPECT_DOUBLE_EQ(remainingFraction(held(-5, 0, 10)), 0.0);
}

TEST(TrafficQuota, PackagePurchase)
{
    // Neither a package nor a balance in the answer: the fallback is credited.
    TrafficQuotaSummary current = held(GiB, 0, 20 * GiB);
    current.status = "exhausted";
    current.quotaLimitExceeded = true;
    PurchaseTrafficPackageWithBalanceResponse response;
    response.set_success(true);
    // The fallback is added to both amounts: 1 + 10 = 11 GiB of balance and 20 + 10 = 30 GiB in
    // total. With a balance again, the exhausted status and the limit flag are lifted.
    TrafficQuotaSummary next = applyTrafficPackagePurchase(current, response, 10 * GiB);
    EXPECT_EQ(next.balanceBytes, 11 * GiB);
    EXPECT_EQ(next.totalBytes, 30 * GiB);
    EXPECT_EQ(next.status, "available");
    EXPECT_FALSE(next.quotaLimitExceeded);

    // No fallback and no package: the total stays; the balance is the answer's, if any.
    current.balanceBytes = 0;
    // Nothing is credited, so the balance stays 0 and the status stays exhausted: success alone
    // does not lift it.
    next = applyTrafficPackagePurchase(current, response, 0);
    EXPECT_EQ(next.totalBytes, 20 * GiB);
    EXPECT_EQ(next.balanceBytes, 0);
    EXPECT_EQ(next.status, "exhausted");
    // A balance in the answer is taken as the new balance. The total does not depend on it.
    response.set_traffic_balance_bytes(4 * GiB);
    next = applyTrafficPackagePurchase(current, response, 0);
    EXPECT_EQ(next.balanceBytes, 4 * GiB);
    EXPECT_EQ(next.status, "available");

    // The package's credited bytes win over the fallback; an empty route code becomes TAVIN_5G.
    response.clear_traffic_balance_bytes();
    response.mutable_package()->set_credited_bytes(12 * GiB);
    TrafficQuotaSummary empty;
    // 0 + 12 GiB from the package; the 10 GiB fallback is not added on top.
    next = applyTrafficPackagePurchase(empty, response, 10 * GiB);
    EXPECT_EQ(next.balanceBytes, 12 * GiB);
    EXPECT_EQ(next.routeCode, "TAVIN_5G");

    // Sums saturate instead of overflowing.
    next = applyTrafficPackagePurchase(held(kMax - 1, 0, kMax - 1), response, 0);
    // The response still credits 12 GiB, so kMax - 1 would pass the end of the range and turn
    // negative without the clamp.
    EXPECT_EQ(next.balanceBytes, kMax);
    EXPECT_EQ(next.totalBytes, kMax);
}

TEST(SubscriptionPlans, OnlyBillablePaidPlansOfTheMobileMode)
{
    usermanager::ListSubscriptionsResponse list;
    // Duration and traffic are the same in every entry, so a plan can be dropped only for its
    // price, mode or billable flag.
    const auto add = [&](const char *id, std::int64_t price, const char *mode, bool billable) {
        auto *info = list.add_subscriptions();
        info->set_id(id);
        info->set_price(price);
        info->set_plan_mode(mode);
        info->set_billable(billable);
        info->set_duration_days(30);
        info->set_included_traffic_gb(50);
    };
    // Each of the first three entries breaks just one condition: no price, another mode, not
    // billable.
    add("free", 0, "TAVIN_5G", true);
    add("standard", 199, "STANDARD", true);
    add("not-billable", 299, "TAVIN_5G", false);
    // The mode is compared without regard to case or outer spaces, but the plan keeps the text as
    // it was sent.
    add("sub-5g-month", 299, " tavin_5g ", true);
    const auto plans = subscriptionPlansFromProto(list.subscriptions());
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].id, "sub-5g-month");
    EXPECT_EQ(plans[0].price, 299);
    EXPECT_EQ(plans[0].durationDays, 30);
    EXPECT_EQ(plans[0].includedTrafficGb, 50);
    EXPECT_EQ(plans[0].planMode, " tavin_5g ");
}

TEST(IdempotencyKey, StrictlyIncreasesUnderAFixedClock)
{
    const test::ManualClock clock(1741165620000);
    const QString first = makeIdempotencyKey("subscription-balance", clock);
    // The clock has not moved, so the number is the last one plus 1; two purchases in the same
    // millisecond must not share a key.
    const QString second = makeIdempotencyKey("subscription-balance", clock);
    // The last number is shared by all prefixes: this key continues from the second one and does
    // not start again at the clock.
    const QString third = makeIdempotencyKey("extra-device-seat", clock);
    EXPECT_TRUE(first.startsWith("subscription-balance-"));
    EXPECT_TRUE(third.startsWith("extra-device-seat-"));
    // The prefixes contain hyphens themselves, so the number is the part after the last one.
    const qint64 a = first.section('-', -1).toLongLong();
    const qint64 b = second.section('-', -1).toLongLong();
    const qint64 c = third.section('-', -1).toLongLong();
    // At least the clock, not equal to it: keys made earlier in the same process may already have
    // moved the number on.
    EXPECT_GE(a, 1741165620000);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    // A later clock is taken as it is.
    EXPECT_EQ(makeIdempotencyKey("x", test::ManualClock(a + 1000)), QString("x-%1").arg(a + 1000));
}

} // namespace

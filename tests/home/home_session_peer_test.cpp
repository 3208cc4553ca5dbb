// The process's route configurations over the real session controller and
// the local TLS test server: a session check that reports other subscription
// terms empties them, one that reports only traffic used keeps them.
#include "accounts/session_harness.h"

#include "home/home_service_adapters.h"
#include "home/route_config_cache.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavin;
using namespace tavin::test;

namespace {

// 2^30 bytes, held in 64 bits because the quotas below outgrow a 32-bit int: 10 * kGiB is
// 10737418240.
constexpr qint64 kGiB = 1073741824;

// An active subscription with a 5G quota: 10 GiB granted, 2 GiB used.
GetClientAppSnapshotResponse subscribed()
{
    GetClientAppSnapshotResponse snapshot = snapshotAnswer(true);
    auto *profile = snapshot.mutable_profile();
    profile->set_subscription_expires_at_unix(kNowSeconds + 30 * 86400);
    profile->set_plan_id("plan-5g-month");
    profile->set_plan_mode("TAVIN_5G");
    auto *quota = snapshot.mutable_quota();
    // Used and balance add up to the total, here 2 + 8 = 10 GiB; the cases that change the quota
    // keep that sum.
    quota->set_total_bytes(10 * kGiB);
    quota->set_used_bytes(2 * kGiB);
    quota->set_balance_bytes(8 * kGiB);
    return snapshot;
}

QCoro::Task<Json> issued() { co_return Json{{"proxy", "vless"}}; }

TEST(HomeSessionPeers, RouteConfigurationsFollowTheSubscriptionAsTheSessionCheckReportsIt)
{
    SessionHarness h;
    h.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    h.signInToAuthorized();
    const auto session = homeSessionOver(h.controller);
    // The cache works through a raw pointer, so the session is declared before it and destroyed
    // after it.
    RouteConfigCache cache(session.get());
    const auto check = [&](const GetClientAppSnapshotResponse &snapshot) {
        // The answer must be queued before the refresh asks for it; runSync then finishes the
        // refresh before the cache is looked at.
        h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot));
        runSync(h.controller.refreshInBackground());
    };
    const auto fetch = [] { return issued(); };

    struct Case {
        const char *what;
        std::function<void(GetClientAppSnapshotResponse &)> change;
        bool dropped;
    };
    const std::vector<Case> cases = {
        {"the same answer", [](GetClientAppSnapshotResponse &) {}, false},
        {"traffic used",
         [](GetClientAppSnapshotResponse &s) {
             // One more GiB spent: 3 + 7 still makes 10, so the total granted is unchanged.
             s.mutable_quota()->set_used_bytes(3 * kGiB);
             s.mutable_quota()->set_balance_bytes(7 * kGiB);
         },
         false},
        {"a renewal",
         [](GetClientAppSnapshotResponse &s) {
             s.mutable_profile()->set_subscription_expires_at_unix(kNowSeconds + 60 * 86400);
         },
         true},
        {"a purchase of another subscription",
         [](GetClientAppSnapshotResponse &s) { s.mutable_profile()->set_subscription_id("sub-year"); }, true},
        {"a plan change", [](GetClientAppSnapshotResponse &s) { s.mutable_profile()->set_plan_id("plan-standard"); },
         true},
        {"a 5G package",
         [](GetClientAppSnapshotResponse &s) {
             // The balance moves here as it does for traffic used; what differs is the total, from
             // 10 to 20 GiB, with 2 GiB still used.
             s.mutable_quota()->set_total_bytes(20 * kGiB);
             s.mutable_quota()->set_balance_bytes(18 * kGiB);
         },
         true},
    };
    for (const Case &c : cases) {
        // Back to the starting terms first. After a case such as the renewal this is itself a
        // change of terms (60 days back to 30) and can empty the cache, so the configuration is
        // fetched only afterwards.
        check(subscribed());
        runSync(cache.configFor(1, fetch));
        // Without an entry here, the cases that expect a drop would pass with nothing dropped.
        ASSERT_TRUE(cache.contains(1)) << c.what;
        GetClientAppSnapshotResponse next = subscribed();
        c.change(next);
        check(next);
        // Still authorized, so a missing entry can't be put down to the session having ended.
        EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized) << c.what;
        EXPECT_EQ(cache.contains(1), !c.dropped) << c.what;
    }
}

} // namespace

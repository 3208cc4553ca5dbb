// The main page's start refresh over the process's billing adapter, against
// the local TLS test server: payment methods, the account and the plan list
// are asked for at once, and a failing gateway changes nothing for the caller.
#include "billing/billing_harness.h"

#include "home/home_billing_hooks.h"

using namespace tavin;
using namespace tavin::test;

namespace {

const std::string kMethods = "/paymentgateway.PaymentGateway/ListPaymentMethods";

TEST(HomeBillingPeers, TheStartRefreshReachesTheBackend)
{
    BillingHarness h;
    h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    h.session.signInToAuthorized();
    const auto billing = homeBillingOver(h.controller(), h.payments);
    runSync(refreshBillingOnStart(*billing));
    EXPECT_EQ(callsTo(h.server(), kMethods), 1u);
    EXPECT_EQ(callsTo(h.server(), kAccount), 1u);
    EXPECT_EQ(callsTo(h.server(), paths::listSubscriptions), 1u);
    ASSERT_EQ(h.controller().allPlans().size(), 1);
    EXPECT_TRUE(h.payments.account());

    h.server().setFallback(kAccount, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    h.server().setFallback(kMethods, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    EXPECT_NO_THROW(runSync(refreshBillingOnStart(*billing)));
}

} // namespace

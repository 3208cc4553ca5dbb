#pragma once

// Where the billing core plugs into the session: the payment controller's
// reset and account load, and the three quota steps. Every member may be
// empty; an empty one does nothing.

#include "accounts/traffic_quota_summary.h"

#include "usermanager.pb.h"
#include "xray.pb.h"

#include <QCoroTask>

#include <functional>

namespace tavin {

struct BillingHooks {
    // PaymentController.reset.
    std::function<void()> resetPayments;
    // PaymentController.loadAccount (the session's paymentAccountLoader).
    std::function<QCoro::Task<>()> paymentAccountLoader;
    // Each returns the summary to hold after merging the answer into `current`.
    std::function<TrafficQuotaSummary(const TrafficQuotaSummary &current, const usermanager::GetMeResponse &)>
        applyProfileQuota;
    std::function<TrafficQuotaSummary(const TrafficQuotaSummary &current, const usermanager::GetSelfInfoResponse &)>
        applySelfInfoQuota;
    std::function<TrafficQuotaSummary(const TrafficQuotaSummary &current, const XrayTrafficQuotaState &)>
        applyRouteQuotaState;
};

} // namespace tavin

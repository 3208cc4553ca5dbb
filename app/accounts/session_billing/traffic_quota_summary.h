#pragma once

#include "backend/traffic_package.h"

#include "usermanager.pb.h"
#include "xray.pb.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace tavin {

// The mobile-traffic quota of the "Tavin 5G" route mode. Billing builds and
// merges it; the session controller holds it and resets it to the empty
// summary (every field empty, 0 or false).
struct TrafficQuotaSummary {
    QString routeCode;
    std::int64_t includedTrafficGb = 0;
    std::int64_t includedTrafficBytes = 0;
    std::int64_t balanceBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t totalBytes = 0;
    bool autoTopUpEnabled = false;
    bool quotaLimitExceeded = false;
    QString status;
    QList<TrafficPackage> packages;

    // The route code is "TAVIN_5G", some byte count is at least 1, the limit
    // is exceeded or packages are offered.
    bool hasData() const;
};

// The profile carries one of its nine quota fields or a non-empty list of
// traffic packages (then it, not the self info, is the quota's source).
bool meHasQuotaFields(const usermanager::GetMeResponse &profile);

// ---- Building and merging ----

// The self info carries one of its seven quota fields or a non-empty list of
// traffic packages.
bool selfInfoHasQuotaFields(const usermanager::GetSelfInfoResponse &response);

TrafficPackage trafficPackageFromProto(const usermanager::TrafficPackageAction &action);
TrafficQuotaSummary quotaSummaryFromSelfInfo(const usermanager::GetSelfInfoResponse &response);
TrafficQuotaSummary quotaSummaryFromMe(const usermanager::GetMeResponse &response);

// The share of the traffic left, 0..1: balance over the larger of balance +
// used and total; 0 when that is not positive.
double remainingFraction(const TrafficQuotaSummary &summary);

// The summary to hold after a new report. A report without amounts and with
// no usable status keeps the amounts held (taking its auto top-up flag and
// its packages when it has any); a report without quota fields leaves a
// summary with data alone; any other report replaces it.
TrafficQuotaSummary mergeQuotaSummary(const TrafficQuotaSummary &current, const TrafficQuotaSummary &next,
                                      bool nextHasFields);
TrafficQuotaSummary applySelfInfoQuota(const TrafficQuotaSummary &current,
                                       const usermanager::GetSelfInfoResponse &response);
TrafficQuotaSummary applyProfileQuota(const TrafficQuotaSummary &current, const usermanager::GetMeResponse &response);
// The route's byte counts, flags and status (an unknown status keeps the held one).
TrafficQuotaSummary applyRouteQuotaState(const TrafficQuotaSummary &current, const XrayTrafficQuotaState &state);
// After a package bought from the balance: the credited bytes (the package's,
// else the fallback) are added; sums saturate at the largest 64-bit value.
TrafficQuotaSummary applyTrafficPackagePurchase(const TrafficQuotaSummary &current,
                                                const PurchaseTrafficPackageWithBalanceResponse &response,
                                                std::int64_t fallbackCreditedBytes);

} // namespace tavin

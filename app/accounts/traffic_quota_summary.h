#pragma once

#include "backend/traffic_package.h"

#include "usermanager.pb.h"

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

} // namespace tavin

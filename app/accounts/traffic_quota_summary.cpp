#include "accounts/traffic_quota_summary.h"

namespace tavin {

bool TrafficQuotaSummary::hasData() const
{
    return routeCode.trimmed().toUpper() == QLatin1String("TAVIN_5G") || balanceBytes >= 1 || usedBytes >= 1 ||
           totalBytes >= 1 || quotaLimitExceeded || !packages.isEmpty();
}

} // namespace tavin

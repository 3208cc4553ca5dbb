/*
 * Decides whether a quota summary, or a profile it could be built from, holds any quota
 * information.
 */
#include "accounts/traffic_quota_summary.h"

namespace tavin {

bool TrafficQuotaSummary::hasData() const
{
    // " tavin_5g " matches too. Included traffic, auto top-up and status are not looked at, and a
    // negative byte count does not qualify.
    return routeCode.trimmed().toUpper() == QLatin1String("TAVIN_5G") || balanceBytes >= 1 || usedBytes >= 1 ||
           totalBytes >= 1 || quotaLimitExceeded || !packages.isEmpty();
}

bool meHasQuotaFields(const usermanager::GetMeResponse &profile)
{
    // Presence counts, not value: a balance sent as 0 qualifies. The repeated package list has no
    // presence flag, so it must be non-empty.
    return profile.has_plan_mode() || profile.has_included_traffic_gb() || profile.has_included_traffic_bytes() ||
           profile.has_traffic_balance_bytes() || profile.has_traffic_used_bytes() ||
           profile.has_traffic_total_bytes() || profile.has_traffic_auto_topup_enabled() ||
           profile.has_quota_limit_exceeded() || profile.has_quota_status() ||
           !profile.traffic_package_actions().empty();
}

} // namespace tavin

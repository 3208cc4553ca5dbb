/*
 * Turns backend reports into a TrafficQuotaSummary and works out which summary to hold next. Self
 * info and profile answers are read by one template and then go through mergeQuotaSummary, which
 * decides whether the report replaces the amounts held. A route state or a package purchase is
 * instead written over a copy of the held summary, with no merge. The summary passed in is not
 * changed, so the caller has to store the one returned.
 */
#include "accounts/session_billing/traffic_quota_summary.h"

#include "core/json_readers.h"

#include <algorithm>
#include <limits>

namespace tavin {

namespace {

// Wire counters are unsigned; the summary keeps signed 64-bit values.
std::int64_t clampedBytes(std::uint64_t value)
{
    // A plain cast of a larger value would come out negative and be taken for no traffic by the
    // checks for at least 1.
    return value > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                           : std::int64_t(value);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // Signed overflow is undefined in C++, hence the builtin. A sum can overflow only when both
    // operands have the same sign, so the sign of b tells which limit was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

bool hasAmount(const TrafficQuotaSummary &summary)
{
    return summary.balanceBytes >= 1 || summary.usedBytes >= 1 || summary.totalBytes >= 1;
}

template <typename Response>
QList<TrafficPackage> packagesOf(const Response &response)
{
    QList<TrafficPackage> packages;
    for (const auto &action : response.traffic_package_actions())
        packages.append(trafficPackageFromProto(action));
    return packages;
}

// Serves both response types because their accessors share names. A field that was not sent reads
// as its default, so the summary alone cannot tell a missing count from a zero one; callers pass
// that knowledge on through the has-fields checks.
template <typename Response>
TrafficQuotaSummary quotaSummaryOf(const Response &response)
{
    TrafficQuotaSummary summary;
    summary.routeCode = fromStd(response.plan_mode());
    summary.balanceBytes = clampedBytes(response.traffic_balance_bytes());
    summary.usedBytes = clampedBytes(response.traffic_used_bytes());
    summary.totalBytes = clampedBytes(response.traffic_total_bytes());
    summary.autoTopUpEnabled = response.traffic_auto_topup_enabled();
    summary.quotaLimitExceeded = response.quota_limit_exceeded();
    summary.status = fromStd(response.quota_status());
    summary.packages = packagesOf(response);
    return summary;
}

QString routeCodeOrDefault(const QString &routeCode)
{
    return routeCode.isEmpty() ? QStringLiteral("TAVIN_5G") : routeCode;
}

} // namespace

bool selfInfoHasQuotaFields(const usermanager::GetSelfInfoResponse &response)
{
    // Presence is tested, not value: a count sent as 0 still makes the report one with quota
    // fields.
    return response.has_plan_mode() || response.has_traffic_balance_bytes() || response.has_traffic_used_bytes()
        || response.has_traffic_total_bytes() || response.has_traffic_auto_topup_enabled()
        || response.has_quota_limit_exceeded() || response.has_quota_status()
        || !response.traffic_package_actions().empty();
}

TrafficPackage trafficPackageFromProto(const usermanager::TrafficPackageAction &action)
{
    TrafficPackage package;
    package.packageId = fromStd(action.package_id());
    package.displayName = fromStd(action.display_name());
    package.displayNameEn = fromStd(action.display_name_en());
    package.purchasedGb = clampedBytes(action.purchased_gb());
    package.giftGb = clampedBytes(action.gift_gb());
    package.creditedGb = clampedBytes(action.credited_gb());
    package.creditedBytes = clampedBytes(action.credited_bytes());
    package.priceRub = action.price_rub();
    package.purchaseEnabled = action.purchase_enabled();
    return package;
}

TrafficQuotaSummary quotaSummaryFromSelfInfo(const usermanager::GetSelfInfoResponse &response)
{
    return quotaSummaryOf(response);
}

TrafficQuotaSummary quotaSummaryFromMe(const usermanager::GetMeResponse &response)
{
    TrafficQuotaSummary summary = quotaSummaryOf(response);
    // Only the profile fills the included traffic. A summary built from self info leaves both
    // fields at 0.
    summary.includedTrafficGb = response.included_traffic_gb();
    summary.includedTrafficBytes = response.included_traffic_bytes();
    return summary;
}

double remainingFraction(const TrafficQuotaSummary &summary)
{
    // With balance 30, used 10 and total 100 the denominator is 100 and the share 0.3. With total
    // 0 it is 40 and the share 0.75. The saturating sum keeps huge counts from wrapping to a
    // negative denominator.
    const std::int64_t denominator =
        std::max(saturatingAdd(summary.balanceBytes, summary.usedBytes), summary.totalBytes);
    if (denominator <= 0)
        return 0.0;
    return std::clamp(double(summary.balanceBytes) / double(denominator), 0.0, 1.0);
}

TrafficQuotaSummary mergeQuotaSummary(const TrafficQuotaSummary &current, const TrafficQuotaSummary &next,
                                      bool nextHasFields)
{
    const QString nextStatus = next.status.trimmed().toLower();
    // Zeros are ignored only when amounts are held and the report gives no reason for the zeros.
    // If 500 bytes are held, a report of zeros with an empty status keeps them, while the same
    // zeros with the status "exhausted" or with the limit exceeded replace them.
    const bool keepPrevious = hasAmount(current) && next.balanceBytes <= 0 && next.usedBytes <= 0
        && next.totalBytes <= 0 && !next.quotaLimitExceeded
        && (nextStatus.isEmpty() || nextStatus == QLatin1String("unavailable")
            || nextStatus == QLatin1String("not_billable"));
    if (keepPrevious) {
        // The status, the limit flag and the included traffic also stay as held.
        TrafficQuotaSummary kept = current;
        if (kept.routeCode.isEmpty())
            kept.routeCode = next.routeCode;
        kept.autoTopUpEnabled = next.autoTopUpEnabled;
        if (!next.packages.isEmpty())
            kept.packages = next.packages;
        return kept;
    }
    // This protects a summary that has data but no amounts, such as one with only a route code or
    // packages, from a report that carried no quota fields.
    if (!nextHasFields && current.hasData())
        return current;
    return next;
}

TrafficQuotaSummary applySelfInfoQuota(const TrafficQuotaSummary &current,
                                       const usermanager::GetSelfInfoResponse &response)
{
    // Presence has to be read from the response itself, because it is lost once the summary is
    // built.
    return mergeQuotaSummary(current, quotaSummaryFromSelfInfo(response), selfInfoHasQuotaFields(response));
}

TrafficQuotaSummary applyProfileQuota(const TrafficQuotaSummary &current, const usermanager::GetMeResponse &response)
{
    return mergeQuotaSummary(current, quotaSummaryFromMe(response), meHasQuotaFields(response));
}

TrafficQuotaSummary applyRouteQuotaState(const TrafficQuotaSummary &current, const XrayTrafficQuotaState &state)
{
    // Starting from the held summary keeps what a route state does not set here: the packages and
    // the included traffic. The counts below are taken as reported, zeros included.
    TrafficQuotaSummary next = current;
    switch (state.status()) {
    case XRAY_QUOTA_STATUS_AVAILABLE: next.status = QStringLiteral("available"); break;
    case XRAY_QUOTA_STATUS_LOW: next.status = QStringLiteral("low"); break;
    case XRAY_QUOTA_STATUS_EXHAUSTED: next.status = QStringLiteral("exhausted"); break;
    case XRAY_QUOTA_STATUS_NOT_BILLABLE: next.status = QStringLiteral("not_billable"); break;
    default: break;
    }
    next.quotaLimitExceeded = state.quota_limit_exceeded();
    next.autoTopUpEnabled = state.traffic_auto_topup_enabled();
    next.totalBytes = clampedBytes(state.total_bytes());
    next.usedBytes = clampedBytes(state.used_bytes());
    next.balanceBytes = clampedBytes(state.balance_bytes());
    // An empty route code becomes "TAVIN_5G", which alone makes hasData true, so a later report
    // without quota fields will not wipe this summary.
    next.routeCode = routeCodeOrDefault(current.routeCode);
    return next;
}

TrafficQuotaSummary applyTrafficPackagePurchase(const TrafficQuotaSummary &current,
                                                const PurchaseTrafficPackageWithBalanceResponse &response,
                                                std::int64_t fallbackCreditedBytes)
{
    // A missing package and one credited with 0 bytes are treated alike: both use the fallback.
    std::int64_t credited = response.has_package() ? clampedBytes(response.package().credited_bytes()) : 0;
    if (credited < 1)
        credited = fallbackCreditedBytes;
    // A balance in the response wins over the computed one, even when it is 0, while the total is
    // always computed. With balance 100, total 1000 and 50 credited, the result is 150 and 1050;
    // if the response says 140, it is 140 and 1050.
    const std::int64_t balance = response.has_traffic_balance_bytes() ? clampedBytes(response.traffic_balance_bytes())
                                                                      : saturatingAdd(current.balanceBytes, credited);
    const std::int64_t total = credited < 1 ? current.totalBytes : saturatingAdd(current.totalBytes, credited);

    TrafficQuotaSummary next = current;
    // With no balance the held status stays, while the limit flag is cleared either way.
    if (balance >= 1)
        next.status = QStringLiteral("available");
    next.quotaLimitExceeded = false;
    next.totalBytes = total;
    next.balanceBytes = balance;
    next.routeCode = routeCodeOrDefault(current.routeCode);
    return next;
}

// mergeQuotaSummary uses this to decide whether the held summary is worth keeping. The status, the
// auto top-up flag and the included traffic do not count as data.
bool TrafficQuotaSummary::hasData() const
{
    return routeCode.trimmed().toUpper() == QLatin1String("TAVIN_5G") || balanceBytes >= 1 || usedBytes >= 1
        || totalBytes >= 1 || quotaLimitExceeded || !packages.isEmpty();
}

bool meHasQuotaFields(const usermanager::GetMeResponse &profile)
{
    return profile.has_plan_mode() || profile.has_included_traffic_gb() || profile.has_included_traffic_bytes()
        || profile.has_traffic_balance_bytes() || profile.has_traffic_used_bytes() || profile.has_traffic_total_bytes()
        || profile.has_traffic_auto_topup_enabled() || profile.has_quota_limit_exceeded() || profile.has_quota_status()
        || !profile.traffic_package_actions().empty();
}

} // namespace tavin

/*
 * Turns a traffic quota and its packages into finished texts and values for the account screen.
 * trafficSectionView builds the whole section: it derives the quota's state, asks the text
 * functions for each line and makes one map per package. Sums and products that overflow are
 * pinned to a limit, so a huge amount does not wrap to a negative one. Nothing is stored between
 * calls.
 */
#include "billing/account/account_traffic.h"

#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/account/traffic_texts.h"
#include "billing/plans/subscription_texts.h"

#include "ui/traffic_formats.h"

#include <QVariantMap>

#include <limits>

namespace tavin {

namespace {

constexpr std::int64_t kGiB = std::int64_t(1) << 30;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Callers pass at least 1, so an overflow can only go upwards and kMax is the right end. With 2^30
// bytes per GB the largest amount that fits is 2^33 - 1 GB.
std::int64_t gigabytesToBytes(std::int64_t gb)
{
    std::int64_t bytes = 0;
    return __builtin_mul_overflow(gb, kGiB, &bytes) ? kMax : bytes;
}

QString withNumber(const Tr4 &row, const AppLocalizations &l10n, const QString &number)
{
    return row.in(l10n).arg(number);
}

} // namespace

TrafficQuotaState trafficQuotaState(const TrafficQuotaSummary &quota)
{
    // The exceeded flag wins over the balance: 5 GiB left with the flag set is still exhausted.
    if (quota.quotaLimitExceeded || quota.balanceBytes <= 0)
        return TrafficQuotaState::exhausted;
    if (quota.balanceBytes <= kGiB)
        return TrafficQuotaState::low;
    return TrafficQuotaState::normal;
}

// BillingPalette::trafficAccent compares with these literals and gives its blue to any other name,
// so a state has to be renamed in both places.
QString trafficQuotaStateName(TrafficQuotaState state)
{
    switch (state) {
    case TrafficQuotaState::exhausted: return QStringLiteral("exhausted");
    case TrafficQuotaState::low: return QStringLiteral("low");
    case TrafficQuotaState::normal: break;
    }
    return QStringLiteral("normal");
}

QString trafficStatusText(const TrafficQuotaSummary &quota, const AppLocalizations &l10n)
{
    switch (trafficQuotaState(quota)) {
    case TrafficQuotaState::exhausted: return traffic_texts::ended.in(l10n);
    case TrafficQuotaState::low: return traffic_texts::low.in(l10n);
    case TrafficQuotaState::normal: break;
    }
    return withNumber(traffic_texts::availableAmount, l10n, formatGigabytes(quota.balanceBytes));
}

QString trafficUsedText(const TrafficQuotaSummary &quota, const AppLocalizations &l10n)
{
    // Used 3 GiB, balance 2 GiB and total 4 GiB give 3 / 5, so the used and the remaining amounts
    // fit in the total shown.
    std::int64_t reached = 0;
    if (__builtin_add_overflow(quota.usedBytes, quota.balanceBytes, &reached))
        reached = kMax;
    const std::int64_t total = std::max(quota.totalBytes, reached);
    // Both amounts go in as one %1, so the Arabic row isolates the whole pair and keeps its order.
    return withNumber(traffic_texts::gigabytes, l10n,
                      formatGigabytes(quota.usedBytes) + QStringLiteral(" / ") + formatGigabytes(total));
}

QString packagePriceText(const TrafficPackage &package)
{
    return QString::number(package.priceRub) + QStringLiteral(" ₽");
}

QString packageGiftText(const TrafficPackage &package, const AppLocalizations &l10n)
{
    if (package.giftGb < 1)
        return {};
    return withNumber(traffic_texts::gift, l10n, QString::number(package.giftGb));
}

QString packageAmountLine(const TrafficPackage &package, const AppLocalizations &l10n)
{
    QString line = withNumber(traffic_texts::gigabytes, l10n, QString::number(package.creditedGb));
    // An empty gift text also drops the separator: 12 credited and 2 gift GB give "12 GB · +2 GB
    // gift", no gift gives "12 GB".
    if (const QString gift = packageGiftText(package, l10n); !gift.isEmpty())
        line += QStringLiteral(" · ") + gift;
    return line;
}

std::int64_t packageFallbackCreditedBytes(const TrafficPackage &package)
{
    if (package.creditedBytes >= 1)
        return package.creditedBytes;
    if (package.creditedGb >= 1)
        return gigabytesToBytes(package.creditedGb);
    std::int64_t gb = 0;
    // A sum overflows only when both parts have the same sign, so the sign of purchasedGb tells
    // which way it went. Without overflow, 10 + 2 GB gives 12 × 2^30 = 12884901888 bytes.
    if (__builtin_add_overflow(package.purchasedGb, package.giftGb, &gb))
        gb = package.purchasedGb > 0 ? kMax : 0;
    return gb >= 1 ? gigabytesToBytes(gb) : 0;
}

TrafficSectionView trafficSectionView(const TrafficQuotaSummary &quota, const AppLocalizations &l10n)
{
    TrafficSectionView view;
    view.shown = quota.hasData();
    view.state = trafficQuotaStateName(trafficQuotaState(quota));
    view.statusText = trafficStatusText(quota, l10n);
    view.remainingFraction = remainingFraction(quota);
    view.availableText = withNumber(traffic_texts::gigabytes, l10n, formatGigabytes(quota.balanceBytes));
    view.usedText = trafficUsedText(quota, l10n);
    view.autoTopUpEnabled = quota.autoTopUpEnabled;
    // Packages that cannot be bought are listed too, with enabled false, so index stays the
    // position in quota.packages.
    for (qsizetype i = 0; i < quota.packages.size(); ++i) {
        const TrafficPackage &package = quota.packages[i];
        view.offers.append(QVariantMap{
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("name"), localizedName(package, l10n)},
            {QStringLiteral("buyName"), subscription_texts::buyNamed.in(l10n).arg(localizedName(package, l10n))},
            {QStringLiteral("amountLine"), packageAmountLine(package, l10n)},
            {QStringLiteral("priceText"), packagePriceText(package)},
            {QStringLiteral("enabled"), package.purchaseEnabled}});
    }
    return view;
}

} // namespace tavin

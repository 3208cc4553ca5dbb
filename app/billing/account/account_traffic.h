#pragma once

// The account screen's mobile-traffic section as values: the quota's state
// and texts, the package tiles, and the bytes a package bought from the
// balance is known to credit. QML reads one TrafficSectionView; its
// `offers` hold plain maps {index, name, amountLine, priceText, enabled}.

#include "accounts/session_billing/traffic_quota_summary.h"
#include "backend/traffic_package.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace tavin {

class AppLocalizations;

enum class TrafficQuotaState { exhausted, low, normal };

// Exhausted when the limit is exceeded or nothing is left; low up to and
// including 1 GiB left; else normal.
TrafficQuotaState trafficQuotaState(const TrafficQuotaSummary &quota);
// "exhausted", "low", "normal" (the name QML and the palette use).
QString trafficQuotaStateName(TrafficQuotaState state);

// The status line under the section's title.
QString trafficStatusText(const TrafficQuotaSummary &quota, const AppLocalizations &l10n);
// "<used> / <total> GB", the total raised to used + balance when that is larger.
QString trafficUsedText(const TrafficQuotaSummary &quota, const AppLocalizations &l10n);

// Whole roubles and " ₽", no grouping.
QString packagePriceText(const TrafficPackage &package);
// "+<gift> GB gift", empty without a gift.
QString packageGiftText(const TrafficPackage &package, const AppLocalizations &l10n);
// "<credited> GB", then " · " and the gift text when there is one.
QString packageAmountLine(const TrafficPackage &package, const AppLocalizations &l10n);
// The bytes the package credits when the answer does not say: its credited
// bytes, else its credited GB, else purchased + gift GB (GB × 2^30), else 0;
// saturating at the largest 64-bit value.
std::int64_t packageFallbackCreditedBytes(const TrafficPackage &package);

struct TrafficSectionView {
    Q_GADGET
    QML_VALUE_TYPE(trafficSectionView)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString state MEMBER state)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(double remainingFraction MEMBER remainingFraction)
    Q_PROPERTY(QString availableText MEMBER availableText)
    Q_PROPERTY(QString usedText MEMBER usedText)
    Q_PROPERTY(bool autoTopUpEnabled MEMBER autoTopUpEnabled)
    Q_PROPERTY(QVariantList offers MEMBER offers)

public:
    // The quota summary has data.
    bool shown = false;
    QString state;
    QString statusText;
    double remainingFraction = 0;
    QString availableText;
    QString usedText;
    bool autoTopUpEnabled = false;
    QVariantList offers;

    bool operator==(const TrafficSectionView &) const = default;
};

TrafficSectionView trafficSectionView(const TrafficQuotaSummary &quota, const AppLocalizations &l10n);

} // namespace tavin

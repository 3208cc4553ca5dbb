#pragma once

// Texts of the billing screens that depend on backend data: failed payment
// operations, a failed claim of the channel-subscription bonus, plan names.

#include "settings/backend_error_texts.h"

#include <QString>

#include <optional>

namespace tavin {

// The payment table, general table first.
std::optional<QString> localizePaymentErrorCodeTable(const AppLocalizations &l10n, const QString &code);
QString paymentFallbackText(const AppLocalizations &l10n);

// The text of an unsuccessful channel-subscription bonus claim; the general
// table is not consulted.
QString localizeChannelRewardError(const AppLocalizations &l10n, const QString &code);

// A plan's display name: the built-in name of a known plan id, else the
// trimmed backend title, else "Subscription plan".
QString planDisplayName(const AppLocalizations &l10n, const QString &planId, const QString &backendTitle);

template <typename Plan>
QString planDisplayNameOf(const AppLocalizations &l10n, const Plan &plan)
{
    return planDisplayName(l10n, plan.id, plan.name);
}

} // namespace tavin

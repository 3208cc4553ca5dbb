#pragma once

// How a transaction of the account's history reads: its title, subtitle
// parts, date and signed amount. Pure functions of the transaction and the
// language.

#include "billing/payments/payment_records.h"

#include "settings/app_localizations.h"

#include <QString>

namespace tavin {

// Local time, "dd.MM.yyyy HH:mm"; "" below 1 s and for a moment that cannot
// be represented.
QString formatTransactionDate(qint64 unixSeconds);

QString transactionKindLabel(const AppLocalizations &l10n, const QString &kind);
QString transactionReasonLabel(const AppLocalizations &l10n, const QString &reason);
// Provider names read the same in every language; an empty provider gives the fallback.
QString transactionProviderLabel(const QString &provider, const QString &fallback);
// "Пакет трафика" when the language code starts with "ru", "Traffic package" otherwise.
QString trafficPackageLabel(const AppLocalizations &l10n);
// Trimmed, every run of "_" and "-" one blank, the first character raised.
QString humanizeCode(const QString &code);

bool isDebitTransaction(const AccountTransaction &transaction);
// "+1 234,50 ₽", "-1 200,50 ₽", "+$2.50" or "—". Roubles are cut toward zero,
// dollars rounded half away from zero; an amount that shows as zero has no sign.
QString transactionAmountText(const AccountTransaction &transaction, bool debit);

} // namespace tavin

#pragma once

// The user-facing text of a failed backend call, in the current language.
// Each feature has an error-code table (the general table consulted first) and
// a fallback text; a failure becomes a table text, a readable message of the
// application's own, or the fallback. Never fails.

#include "settings/texts.h"

#include <QString>

#include <exception>
#include <optional>

namespace tavin {

// A feature's error-code table: the text of a code, or none.
using ErrorCodeTable = std::optional<QString> (*)(const AppLocalizations &, const QString &code);

std::optional<QString> localizeGeneralBackendErrorCode(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeTelegramChallengeErrorCode(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeSignInErrorCodeTable(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeAccountSecurityErrorCode(const AppLocalizations &l10n, const QString &code);
std::optional<QString> localizeConnectionPrepErrorCode(const AppLocalizations &l10n, const QString &code);

// Fallback texts of the features.
QString signInFallbackText(const AppLocalizations &l10n);
QString accountActionFallbackText(const AppLocalizations &l10n);
QString telegramSignInFallbackText(const AppLocalizations &l10n);
QString connectionPrepFallbackText(const AppLocalizations &l10n);

// Whether a text reads like a transport or library failure rather than a
// message for a person.
bool isTechnicalErrorText(const QString &text);

// The text of a thrown failure: the table text of its code, else the general
// table's, else the fallback; without a code a readable, non-technical message
// of a non-gRPC failure is shown as it is.
QString localizeBackendError(std::exception_ptr error, const QString &fallback, ErrorCodeTable table,
                             const AppLocalizations &l10n);

// The text of an unsuccessful response's errorCode and message: a non-empty
// code gives its table text (else the fallback); an empty code looks the
// message up in the backend's message table. The message is never shown.
QString localizeErrorCodeOrMessage(const std::optional<QString> &code, const QString &fallback,
                                   ErrorCodeTable table, const AppLocalizations &l10n,
                                   const std::optional<QString> &message);

// Feature operations in the current language (usable outside the UI tree).
QString localizeSignInError(std::exception_ptr error);
QString localizeAccountActionError(std::exception_ptr error);
QString localizeTelegramSignInError(std::exception_ptr error);
QString localizeTelegramSignInErrorCode(const std::optional<QString> &code, const std::optional<QString> &message);
QString localizeConnectionPrepError(const std::optional<QString> &code, const std::optional<QString> &message);

} // namespace tavin

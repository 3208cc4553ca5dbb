#pragma once

// The user-facing text of a failed backend call, in the current language: a
// failure becomes its feature table's text, a readable message of the
// application's own, or the feature's fallback. Never fails. The tables are
// settings/backend_error_texts.h and settings/payment_texts.h.

#include "settings/backend_error_texts.h"
#include "settings/payment_texts.h"

#include <QString>

#include <exception>
#include <optional>

namespace tavin {

// The text of a thrown failure: the table text of its code, else the general
// table's, else the fallback; without a code a readable, non-technical message
// of a non-gRPC failure is shown as it is.
QString localizeBackendError(std::exception_ptr error, const QString &fallback, ErrorCodeTable table,
                             const AppLocalizations &l10n);

// The text of an unsuccessful response's errorCode and message: a non-empty
// code gives its table text (else the fallback); an empty code looks the
// message up in the backend's message table. The message is never shown.
QString localizeErrorCodeOrMessage(const std::optional<QString> &code, const QString &fallback, ErrorCodeTable table,
                                   const AppLocalizations &l10n, const std::optional<QString> &message);

// Feature operations in the current language (usable outside the UI tree).
QString localizeSignInError(std::exception_ptr error);
QString localizeAccountActionError(std::exception_ptr error);
QString localizeTelegramSignInError(std::exception_ptr error);
QString localizeTelegramSignInErrorCode(const std::optional<QString> &code, const std::optional<QString> &message);
QString localizeConnectionPrepError(const std::optional<QString> &code, const std::optional<QString> &message);

// A thrown payment failure, in the current language.
QString localizePaymentError(std::exception_ptr error);
// The errorCode and message of an unsuccessful payment response, in the current language.
QString localizePaymentErrorCode(const std::optional<QString> &code, const std::optional<QString> &message);

} // namespace tavin

/*
 * Turns a failed backend call, either a thrown exception or the code and message of an
 * unsuccessful response, into one text to show. Two general routines make the choice, one for each
 * kind of failure. The feature functions after them only supply a code table and a fallback text,
 * and hand on the same localization object that produced the fallback, so both come from one
 * language. Only the exception route can return the failure's own message; the response route uses
 * a message just to find a code.
 */
#include "backend/backend_error_localization.h"

#include "backend/backend_error_codes.h"
#include "core/app_exception.h"

namespace tavin {

namespace {

// An exception_ptr cannot be inspected directly, so the error is rethrown and caught by type;
// classes derived from GrpcStatusError match too.
bool isGrpcStatusError(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null has to be answered before
    // the try.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const GrpcStatusError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

QString localizeBackendError(std::exception_ptr error, const QString &fallback, ErrorCodeTable table,
                             const AppLocalizations &l10n)
{
    const QString message = backendErrorMessageOf(error);
    // Once a code is present the message no longer counts: a code that neither table knows ends in
    // the fallback, even if the message is readable.
    if (const auto code = backendErrorCodeOf(error)) {
        // The feature table goes first, so its wording wins over the general one for the same
        // code.
        if (auto text = table(l10n, *code))
            return *text;
        if (auto text = localizeGeneralBackendErrorCode(l10n, *code))
            return *text;
        return fallback;
    }
    // This must come before the message check, or a gRPC status text that does not look technical
    // would be shown.
    if (isGrpcStatusError(error))
        return fallback;
    if (!message.isEmpty() && !isTechnicalErrorText(message))
        return message;
    return fallback;
}

QString localizeErrorCodeOrMessage(const std::optional<QString> &code, const QString &fallback, ErrorCodeTable table,
                                   const AppLocalizations &l10n, const std::optional<QString> &message)
{
    // Absent, empty and blank codes are treated alike, and a code padded with blanks is looked up
    // without them.
    const QString trimmedCode = code.value_or(QString()).trimmed();
    // A code the feature table does not know gives the fallback at once; unlike the exception
    // route, this one does not go on to the general table or the message.
    if (!trimmedCode.isEmpty())
        return table(l10n, trimmedCode).value_or(fallback);
    const QString trimmedMessage = message.value_or(QString()).trimmed();
    if (trimmedMessage.isEmpty())
        return fallback;
    const auto messageCode = backendErrorCodeForMessage(trimmedMessage);
    if (!messageCode)
        return fallback;
    if (auto text = table(l10n, *messageCode))
        return *text;
    return localizeGeneralBackendErrorCode(l10n, *messageCode).value_or(fallback);
}

QString localizeSignInError(std::exception_ptr error)
{
    const auto &l10n = currentAppLocalizations();
    return localizeBackendError(error, signInFallbackText(l10n), localizeSignInErrorCodeTable, l10n);
}

QString localizeAccountActionError(std::exception_ptr error)
{
    const auto &l10n = currentAppLocalizations();
    return localizeBackendError(error, accountActionFallbackText(l10n), localizeAccountSecurityErrorCode, l10n);
}

QString localizeTelegramSignInError(std::exception_ptr error)
{
    const auto &l10n = currentAppLocalizations();
    return localizeBackendError(error, telegramSignInFallbackText(l10n), localizeTelegramChallengeErrorCode, l10n);
}

QString localizeTelegramSignInErrorCode(const std::optional<QString> &code, const std::optional<QString> &message)
{
    const auto &l10n = currentAppLocalizations();
    return localizeErrorCodeOrMessage(code, telegramSignInFallbackText(l10n), localizeTelegramChallengeErrorCode, l10n,
                                      message);
}

QString localizeConnectionPrepError(const std::optional<QString> &code, const std::optional<QString> &message)
{
    const auto &l10n = currentAppLocalizations();
    return localizeErrorCodeOrMessage(code, connectionPrepFallbackText(l10n), localizeConnectionPrepErrorCode, l10n,
                                      message);
}

QString localizePaymentError(std::exception_ptr error)
{
    const auto &l10n = currentAppLocalizations();
    return localizeBackendError(error, paymentFallbackText(l10n), localizePaymentErrorCodeTable, l10n);
}

QString localizePaymentErrorCode(const std::optional<QString> &code, const std::optional<QString> &message)
{
    const auto &l10n = currentAppLocalizations();
    return localizeErrorCodeOrMessage(code, paymentFallbackText(l10n), localizePaymentErrorCodeTable, l10n, message);
}

} // namespace tavin

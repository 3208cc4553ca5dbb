/*
 * Turns backend account calls into results that carry a text for the user. Each call's task goes
 * to runAction, which awaits it and hands either the response fields or the caught exception to
 * the matching resultOf. Requests for a fresh session are recognised by exception type, code or
 * message wording, so callers can react to them separately from other failures.
 */
#include "accounts/security/account_security_repository.h"

#include "backend/backend_api.h"
#include "backend/backend_error_codes.h"
#include "backend/backend_error_localization.h"
#include "core/json_readers.h"

namespace tavin {

namespace {

// Works for each response type that offers success, message and error_code, which lets the four
// calls share one conversion.
template <typename Response>
QCoro::Task<AccountActionResult> runAction(QCoro::Task<Response> call)
{
    try {
        const Response response = co_await std::move(call);
        co_return AccountSecurityRepository::resultOf(response.success(), fromStd(response.message()),
                                                      fromStd(response.error_code()));
    } catch (...) {
        co_return AccountSecurityRepository::resultOf(std::current_exception());
    }
}

} // namespace

bool isFreshSessionFailure(const AccountActionResult &result)
{
    // The code must match exactly apart from outer spaces, while the message is searched without
    // regard to case: "Fresh session needed" matches even with an empty code.
    return result.errorCode.trimmed() == QLatin1String("fresh_session_required")
        || result.message.toLower().contains(QLatin1String("fresh session"));
}

bool isFreshSessionFailure(std::exception_ptr error)
{
    // The local exception is known by its type. The empty handlers let anything else fall through
    // to the check of its code and text below.
    try {
        std::rethrow_exception(error);
    } catch (const FreshSessionRequiredException &) {
        return true;
    } catch (const std::exception &) {
    } catch (...) {
    }
    const QString code = backendErrorCodeOf(error).value_or(QString());
    return isFreshSessionFailure(AccountActionResult{false, textFormOf(error), code});
}

AccountActionResult AccountSecurityRepository::resultOf(bool success, const QString &message, const QString &errorCode)
{
    if (success)
        return {true, message, errorCode};
    const auto &l10n = currentAppLocalizations();
    const std::optional<QString> code = errorCode.isEmpty() ? std::nullopt : std::optional<QString>(errorCode);
    // The shown message is the table's, so a refusal that says so only in its
    // own message carries the code instead: the caller still sees it.
    const bool asksFreshSession = isFreshSessionFailure(AccountActionResult{false, message, errorCode});
    // With the message "Start a fresh session" and an empty code, the result carries
    // "fresh_session_required"; a code that is not blank is kept unchanged.
    return {false,
            localizeErrorCodeOrMessage(code, accountActionFallbackText(l10n), localizeAccountSecurityErrorCode, l10n,
                                       message),
            asksFreshSession && errorCode.trimmed().isEmpty() ? QStringLiteral("fresh_session_required") : errorCode};
}

AccountActionResult AccountSecurityRepository::resultOf(std::exception_ptr failure)
{
    // An exception without a backend code gives an empty code, leaving callers only the text.
    return {false, localizeAccountActionError(failure), backendErrorCodeOf(failure).value_or(QString())};
}

// A client passed in is borrowed, so it must outlive the calls made through it.
BackendApi &AccountSecurityRepository::api() const { return m_api ? *m_api : BackendApi::instance(); }

QCoro::Task<AccountActionResult> AccountSecurityRepository::setLoginPassword(QString login, QString password)
{
    // The wrapping task keeps no reference to this repository, so a controller destroyed during
    // the wait does not pull it from under runAction.
    return runAction(api().setAccountLoginPassword(std::move(login), std::move(password)));
}

QCoro::Task<AccountActionResult> AccountSecurityRepository::requestEmailLinkCode(QString email)
{
    return runAction(api().requestAccountEmailLinkCode(std::move(email)));
}

QCoro::Task<AccountActionResult> AccountSecurityRepository::confirmEmailLink(QString email, QString code)
{
    return runAction(api().confirmAccountEmailLink(std::move(email), std::move(code)));
}

QCoro::Task<AccountActionResult> AccountSecurityRepository::linkTelegram(QString challengeId, QString challengeSecret)
{
    return runAction(api().linkTelegramAccount(std::move(challengeId), std::move(challengeSecret)));
}

} // namespace tavin

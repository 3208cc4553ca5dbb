/*
 * Decides what a backend answer or failure means for the session: a forced sign-out, a missing or
 * active subscription, the account label to use and the text that explains a refusal. Checks on
 * answers first pass through responseFailureCode, so they also work when the code is named only in
 * the message. Thrown gRPC failures take their own path, which compares the status and the message
 * text.
 */
#include "accounts/session/session_rules.h"

#include "accounts/accounts_build_settings.h"
#include "backend/backend_error_codes.h"
#include "backend/backend_error_localization.h"
#include "core/app_exception.h"
#include "core/json_readers.h"
#include "settings/shared_texts.h"

#include <array>

namespace tavin {

namespace {

// Messages are trimmed, lower-cased and compared whole, so entries here must be lower case.
// isForcedSignOutCode spells out the same five texts, and a new one has to be added in both
// places.
constexpr std::array<const char *, 5> kForcedSignOutMessages{"account_device_revoked", "account_device_not_found",
                                                             "user_not_found", "refresh token is invalid",
                                                             "refresh token replay detected"};

// Either the flag or an expiry still ahead is enough. The expiry second itself no longer counts:
// with the flag off and an expiry of 1000, second 999 is active and 1000 is not. An expiry of 0 or
// less never counts.
bool activeSubscription(bool active, std::int64_t expiresAt, std::int64_t nowSeconds)
{
    return active || (expiresAt > 0 && nowSeconds < expiresAt);
}

} // namespace

bool isForcedSignOutError(std::exception_ptr error)
{
    if (!error)
        return false;
    // Rethrowing is how the type behind an exception_ptr is reached. Any failure other than a
    // GrpcStatusError ends in the catch-all and gives false.
    try {
        std::rethrow_exception(error);
    } catch (const GrpcStatusError &status) {
        // In gRPC 16 is UNAUTHENTICATED and 7 is PERMISSION_DENIED. Under another status even a
        // listed message does not force a sign-out.
        if (status.code() != 16 && status.code() != 7)
            return false;
        const QString text = status.statusMessage().value_or(QString()).trimmed().toLower();
        for (const char *message : kForcedSignOutMessages) {
            if (text == QLatin1String(message))
                return true;
        }
    } catch (...) {
    }
    return false;
}

QString backendErrorCodeOfText(const QString &text)
{
    // backendErrorCodeOf reads exceptions, so the text is wrapped in one that is never thrown
    // here.
    return backendErrorCodeOf(std::make_exception_ptr(AppException(text))).value_or(QString());
}

QString responseFailureCode(const QString &errorCode, const QString &message)
{
    const QString code = errorCode.trimmed();
    if (!code.isEmpty())
        return code;
    return backendErrorCodeOfText(message);
}

bool isForcedSignOutCode(const QString &errorCode, const QString &message)
{
    const QString code = responseFailureCode(errorCode, message);
    if (code == QLatin1String("account_device_revoked") || code == QLatin1String("account_device_not_found")
        || code == QLatin1String("user_not_found"))
        return true;
    // The refresh token texts are matched against the message itself, so they force a sign-out
    // even when errorCode carries some other code.
    const QString text = message.trimmed().toLower();
    return text == QLatin1String("refresh token is invalid") || text == QLatin1String("refresh token replay detected");
}

bool isSubscriptionMissingCode(const QString &errorCode, const QString &message)
{
    const QString code = responseFailureCode(errorCode, message);
    return code == QLatin1String("subscription_required") || code == QLatin1String("subscription_not_found");
}

bool selfInfoHasActiveSubscription(const usermanager::GetSelfInfoResponse &selfInfo, std::int64_t nowSeconds)
{
    return activeSubscription(selfInfo.subscription_active(), selfInfo.subscription_expires_at_unix(), nowSeconds);
}

bool meHasActiveSubscription(const usermanager::GetMeResponse &profile, std::int64_t nowSeconds)
{
    return activeSubscription(profile.subscription_active(), profile.subscription_expires_at_unix(), nowSeconds);
}

QString placeholderEmail() { return QString::fromUtf8(accounts_build::placeholderEmail).trimmed().toLower(); }

bool isPlaceholderIdentity(const QString &text)
{
    const QString value = text.trimmed().toLower();
    // An empty or blank text counts as a placeholder too.
    return value.isEmpty() || value == placeholderEmail();
}

QString accountLoginOrEmail(const usermanager::GetMeResponse &profile)
{
    // The login is tried before the e-mail. Lower case serves only the comparison, and the value
    // returned keeps its own case.
    for (const std::string *candidate : {&profile.login(), &profile.email()}) {
        const QString value = fromStd(*candidate).trimmed();
        if (!value.isEmpty() && value.toLower() != placeholderEmail())
            return value;
    }
    return QString();
}

QString signInErrorText(const QString &errorCode, const QString &message)
{
    const auto &l10n = currentAppLocalizations();
    return localizeErrorCodeOrMessage(errorCode, signInFallbackText(l10n), localizeSignInErrorCodeTable, l10n, message);
}

QString devicesErrorText(const QString &errorCode, const QString &message)
{
    const auto &l10n = currentAppLocalizations();
    return localizeErrorCodeOrMessage(errorCode, shared_texts::couldNotUpdateDevices.in(l10n),
                                      localizeSignInErrorCodeTable, l10n, message);
}

// These two texts are fixed and do not follow the current localization, unlike the error texts
// above.
QString noInternetText() { return QStringLiteral("Нет подключения к интернету"); }
QString timeoutText() { return QStringLiteral("Превышено время ожидания"); }

} // namespace tavin

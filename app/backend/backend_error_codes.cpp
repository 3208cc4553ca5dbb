/*
 * Maps failures to application error codes, by their text first and by gRPC status number last.
 * backendErrorCodeOf takes the text from backendErrorMessageOf, compares it whole with a message
 * table, then searches inside it for a version-gate code, and uses the status only when both find
 * nothing. Of the two yes/no checks, isClientVersionGateError reuses the text search, while
 * isUnauthenticatedError looks at the status alone. The tables are constant and nothing is
 * remembered between calls, so the functions can be called in any order.
 */
#include "backend/backend_error_codes.h"

#include "core/app_exception.h"

#include <array>
#include <utility>

namespace tavin {

namespace {

struct MessageRow {
    // Lookup lower-cases and trims only the incoming text, so a capital letter or outer space in a
    // row would keep it from ever matching.
    const char *message;
    const char *code;
};

// Whole backend messages (lower case) and the code each one stands for;
// the first equal row wins.
constexpr std::array<MessageRow, 48> kMessageTable{{
    {"invalid email", "invalid_email"},
    {"too many requests, try again in 2 minutes", "rate_limited"},
    {"failed to send email code", "email_send_failed"},
    {"credentials are invalid", "invalid_credentials"},
    {"bad creds", "invalid_credentials"},
    {"sso token is invalid", "invalid_sso_token"},
    {"user not found", "user_not_found"},
    {"request is required", "request_required"},
    {"challenge not found", "telegram_challenge_not_found"},
    {"challenge expired", "telegram_challenge_expired"},
    {"challenge already used", "telegram_challenge_used"},
    {"challenge is not confirmed yet", "telegram_challenge_pending"},
    {"challenge confirmation is incomplete", "telegram_challenge_incomplete"},
    {"identity already linked to another user", "telegram_linked_elsewhere"},
    {"telegram account is already linked to another user", "telegram_linked_elsewhere"},
    {"fresh session required", "fresh_session_required"},
    {"email is already linked to another user", "email_already_linked"},
    {"confirmation code not found or expired", "email_code_not_found"},
    {"invalid confirmation code", "email_code_invalid"},
    {"login is already taken", "login_already_taken"},
    {"invalid login", "invalid_login"},
    {"password must be at least 8 characters long and contain letters and digits", "invalid_password"},
    {"device limit exceeded", "device_limit_exceeded"},
    {"device limit ticket is invalid", "device_limit_ticket_invalid"},
    {"device_id is required", "account_device_required"},
    {"remove_device_id is required", "account_device_required"},
    {"device not found", "account_device_not_found"},
    {"account_device_revoked", "account_device_revoked"},
    {"insufficient funds", "insufficient_funds"},
    {"invalid amount_rub", "invalid_amount"},
    {"promo code is required", "promo_code_required"},
    {"promo code is invalid", "promo_code_invalid"},
    {"promo code is not available", "promo_code_invalid"},
    {"promo code already redeemed", "promo_code_invalid"},
    {"provider flow disabled", "provider_disabled"},
    {"unsupported network", "unsupported_network"},
    {"deposit not found", "deposit_not_found"},
    {"service is not initialized", "service_uninitialized"},
    {"unauthorized", "unauthorized"},
    {"client_update_required", "client_update_required"},
    {"client_version_blocked", "client_version_blocked"},
    {"client_capability_disabled", "client_capability_disabled"},
    {"subscription not found", "subscription_not_found"},
    {"subscription_id is required", "subscription_required"},
    {"active subscription required", "subscription_required"},
    {"free subscription is available only for new users", "free_subscription_only_new_users"},
    {"server_id is required", "xray_server_id_required"},
    {"server not found", "xray_server_not_found"},
}};

// Search order of versionGateCodeInText: a blocked build outranks the others.
constexpr std::array<const char *, 3> kVersionGateSearchOrder{"client_version_blocked", "client_capability_disabled",
                                                              "client_update_required"};

// Removes one occurrence, wherever it stands: "a Bad state: b" without "Bad state: " becomes "a
// b". Text that lacks the part comes back unchanged.
QString withoutFirst(const QString &text, const QString &part)
{
    const auto at = text.indexOf(part);
    if (at < 0)
        return text;
    QString result = text;
    result.remove(at, part.size());
    return result;
}

} // namespace

QString backendErrorMessageOf(std::exception_ptr error)
{
    // std::rethrow_exception needs a non-null pointer; a null error becomes empty text, which none
    // of the lookups match.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const GrpcStatusError &status) {
        // Returned as the backend sent it apart from trimming: the prefix removal below applies
        // only to other exception types.
        return status.statusMessage().value_or(QString()).trimmed();
    } catch (...) {
    }
    QString text = textFormOf(error);
    // Only a leading "Exception: ": inside "FormatException: x" or
    // "TimeoutException: x" it is part of another prefix or name.
    static const QString kException = QStringLiteral("Exception: ");
    if (text.startsWith(kException))
        text.remove(0, kException.size());
    // These two match at any position and run after the leading prefix is gone, so "Exception: Bad
    // state: Device not found" ends as "Device not found", which the table can match.
    text = withoutFirst(text, QStringLiteral("FormatException: "));
    text = withoutFirst(text, QStringLiteral("Bad state: "));
    return text.trimmed();
}

std::optional<QString> backendErrorCodeForMessage(const QString &text)
{
    const QString normalized = text.trimmed().toLower();
    if (normalized.isEmpty() || normalized == QLatin1String("ok"))
        return std::nullopt;
    // The whole text must be equal: " Device not found " finds its row, but "device not found: 7"
    // does not.
    for (const auto &row : kMessageTable) {
        if (normalized == QLatin1String(row.message))
            return QString::fromLatin1(row.code);
    }
    return std::nullopt;
}

std::optional<QString> versionGateCodeInText(const QString &text)
{
    const QString lower = text.toLower();
    // The order of the codes decides, not their position in the text: "client_update_required,
    // client_version_blocked" gives client_version_blocked.
    for (const char *code : kVersionGateSearchOrder) {
        if (lower.contains(QLatin1String(code)))
            return QString::fromLatin1(code);
    }
    return std::nullopt;
}

std::optional<QString> backendErrorCodeOf(std::exception_ptr error)
{
    const QString text = backendErrorMessageOf(error);
    // Text goes before status because it is more specific: status 16 with "Bad creds" gives
    // invalid_credentials, while status 16 with an unlisted message falls through to unauthorized.
    if (auto code = backendErrorCodeForMessage(text))
        return code;
    if (auto code = versionGateCodeInText(text))
        return code;
    // A null error gets this far because its empty text matched nothing; it must stop before the
    // rethrow.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const GrpcStatusError &status) {
        switch (status.code()) {
        case 3: return QStringLiteral("validation_failed");
        case 7:
        case 16: return QStringLiteral("unauthorized");
        default: return std::nullopt;
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool isClientVersionGateError(const QString &code, const QString &message)
{
    // Case counts here, unlike in the message: "CLIENT_UPDATE_REQUIRED" is not recognised as a
    // code but is found as message text.
    const QString trimmedCode = code.trimmed();
    for (const char *gate : kVersionGateSearchOrder) {
        if (trimmedCode == QLatin1String(gate))
            return true;
    }
    return versionGateCodeInText(message).has_value();
}

bool isUnauthenticatedError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const GrpcStatusError &status) {
        // Narrower than the code "unauthorized", which backendErrorCodeOf also gives for status 7
        // and for the message "unauthorized" under any status, so the two tests are not
        // interchangeable.
        return status.code() == 16;
    } catch (...) {
    }
    return false;
}

} // namespace tavin

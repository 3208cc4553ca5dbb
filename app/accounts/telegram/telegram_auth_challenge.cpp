/*
 * Turns the backend's Telegram challenge responses into TelegramAuthChallenge values. The create
 * response supplies the secret and the bot details; a poll starts from a copy of the earlier
 * challenge and overwrites what its own response reports, so those fields carry over. Both paths
 * send status, times and message through the same helpers. copyWith() changes a copy and leaves
 * the original as it was.
 */
#include "accounts/telegram/telegram_auth_challenge.h"

#include "backend/backend_error_localization.h"
#include "core/json_readers.h"

namespace tavin {

namespace {

// An unset protobuf string reads as empty, so empty is taken to mean that no value was given.
std::optional<QString> nonEmpty(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    return fromStd(text);
}
} // namespace

// A status number without a case, such as one added by a newer backend, reads as unknown instead
// of failing.
TelegramAuthChallengePhase telegramChallengePhaseOf(int status)
{
    switch (status) {
    case usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING: return TelegramAuthChallengePhase::pending;
    case usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED: return TelegramAuthChallengePhase::confirmed;
    case usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONSUMED: return TelegramAuthChallengePhase::consumed;
    case usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_EXPIRED: return TelegramAuthChallengePhase::expired;
    case usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CANCELED: return TelegramAuthChallengePhase::canceled;
    default: return TelegramAuthChallengePhase::unknown;
    }
}

std::optional<QDateTime> challengeTimeOf(std::int64_t unixSeconds)
{
    // An unset protobuf number reads as 0, so zero, like a negative value, means no time.
    if (unixSeconds < 1)
        return std::nullopt;
    // Past QDateTime's millisecond range the time reads as none rather than failing a poll.
    constexpr std::int64_t kLimit = std::numeric_limits<qint64>::max() / 1000;
    // The limit is 9223372036854775 seconds; one second more, times 1000, would overflow qint64.
    if (unixSeconds > kLimit)
        return std::nullopt;
    // toLocalTime() changes only how the moment is expressed, so comparisons with other QDateTime
    // values give the same result.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(unixSeconds).toLocalTime();
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// A successful response keeps the backend's message as it came; a failed one hands both code and
// message to the localizer.
QString telegramChallengeMessageOf(bool success, const std::string &errorCode, const std::string &message)
{
    if (success)
        return fromStd(message);
    return localizeTelegramSignInErrorCode(fromStd(errorCode), fromStd(message));
}

// A response with success false does not throw: it still gives a challenge, whose errorCode and
// message describe the failure. The confirmation time and the Telegram user are left for a poll to
// fill.
TelegramAuthChallenge
TelegramAuthChallenge::fromCreateResponse(const usermanager::CreateTelegramAuthChallengeResponse &response)
{
    TelegramAuthChallenge challenge;
    challenge.challengeId = fromStd(response.challenge_id());
    challenge.challengeSecret = fromStd(response.challenge_secret());
    challenge.phase = telegramChallengePhaseOf(response.status());
    challenge.botUsername = fromStd(response.bot_username());
    challenge.botDeepLinkUrl = fromStd(response.bot_deep_link_url());
    challenge.botMessage = fromStd(response.bot_message());
    challenge.expiresAt = challengeTimeOf(response.expires_at_unix());
    challenge.message = telegramChallengeMessageOf(response.success(), response.error_code(), response.message());
    challenge.errorCode = fromStd(response.error_code());
    return challenge;
}

TelegramAuthChallenge
TelegramAuthChallenge::fromPollResponse(const TelegramAuthChallenge &polled,
                                        const usermanager::GetTelegramAuthChallengeResponse &response)
{
    TelegramAuthChallenge challenge = polled;
    challenge.challengeId = fromStd(response.challenge_id());
    challenge.phase = telegramChallengePhaseOf(response.status());
    // Assigned even when the response carries no time, so a poll can clear an earlier expiry. The
    // confirmation time and the user fields below behave the same way.
    challenge.expiresAt = challengeTimeOf(response.expires_at_unix());
    challenge.confirmedAt = challengeTimeOf(response.confirmed_at_unix());
    challenge.telegramUserId = nonEmpty(response.telegram_user_id());
    challenge.telegramUsername = nonEmpty(response.telegram_username());
    challenge.message = telegramChallengeMessageOf(response.success(), response.error_code(), response.message());
    challenge.errorCode = fromStd(response.error_code());
    return challenge;
}

// Message and phase are always replaced. For the other arguments an empty optional means "keep",
// so a time or user field cannot be cleared this way, unlike in fromPollResponse().
TelegramAuthChallenge TelegramAuthChallenge::copyWith(QString newMessage, TelegramAuthChallengePhase newPhase,
                                                      std::optional<QDateTime> newExpiresAt,
                                                      std::optional<QDateTime> newConfirmedAt,
                                                      std::optional<QString> newTelegramUserId,
                                                      std::optional<QString> newTelegramUsername,
                                                      std::optional<QString> newErrorCode) const
{
    TelegramAuthChallenge copy = *this;
    copy.message = std::move(newMessage);
    copy.phase = newPhase;
    if (newExpiresAt)
        copy.expiresAt = std::move(newExpiresAt);
    if (newConfirmedAt)
        copy.confirmedAt = std::move(newConfirmedAt);
    if (newTelegramUserId)
        copy.telegramUserId = std::move(newTelegramUserId);
    if (newTelegramUsername)
        copy.telegramUsername = std::move(newTelegramUsername);
    // An optional holding an empty string counts as given, so passing one clears the error code.
    if (newErrorCode)
        copy.errorCode = std::move(*newErrorCode);
    return copy;
}

} // namespace tavin

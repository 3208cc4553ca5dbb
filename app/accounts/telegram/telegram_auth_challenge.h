#pragma once

#include "accounts/session/session_enums.h"

#include "usermanager.pb.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

namespace tavin {

// The phase of a wire status; UNSPECIFIED and numbers this client does not
// know read as unknown.
TelegramAuthChallengePhase telegramChallengePhaseOf(int status);

// A local date-time of a Unix time: none below 1 and outside the range
// QDateTime can hold.
std::optional<QDateTime> challengeTimeOf(std::int64_t unixSeconds);

// One Telegram sign-in challenge. Immutable: changes make copies.
struct TelegramAuthChallenge {
    QString challengeId;
    QString challengeSecret;
    TelegramAuthChallengePhase phase = TelegramAuthChallengePhase::unknown;
    QString botUsername;
    QString botDeepLinkUrl;
    QString botMessage;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> confirmedAt;
    std::optional<QString> telegramUserId;
    std::optional<QString> telegramUsername;
    QString message;
    QString errorCode;

    static TelegramAuthChallenge fromCreateResponse(const usermanager::CreateTelegramAuthChallengeResponse &response);
    // Secret and bot fields are kept from `polled`.
    static TelegramAuthChallenge fromPollResponse(const TelegramAuthChallenge &polled,
                                                  const usermanager::GetTelegramAuthChallengeResponse &response);

    // `message` and `phase` are always replaced; the other parts only when given.
    TelegramAuthChallenge copyWith(QString newMessage, TelegramAuthChallengePhase newPhase,
                                   std::optional<QDateTime> newExpiresAt = std::nullopt,
                                   std::optional<QDateTime> newConfirmedAt = std::nullopt,
                                   std::optional<QString> newTelegramUserId = std::nullopt,
                                   std::optional<QString> newTelegramUsername = std::nullopt,
                                   std::optional<QString> newErrorCode = std::nullopt) const;
};

// The text of a challenge answer: its message on success, else the
// localized Telegram text of its code and message.
QString telegramChallengeMessageOf(bool success, const std::string &errorCode, const std::string &message);

} // namespace tavin

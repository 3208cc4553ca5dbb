#pragma once

#include <QObject>
#include <QString>

namespace tavin {

// The enumerations of the accounts area, in declaration order (code compares
// them by index).
class SessionEnums {
    Q_GADGET
public:
    enum class AuthGateStatus { loading, unauthenticated, checkingSubscription, authorized, noSubscription };
    Q_ENUM(AuthGateStatus)

    enum class TelegramAuthChallengePhase { unknown, pending, confirmed, consumed, expired, canceled };
    Q_ENUM(TelegramAuthChallengePhase)
};

using AuthGateStatus = SessionEnums::AuthGateStatus;
using TelegramAuthChallengePhase = SessionEnums::TelegramAuthChallengePhase;

// The value's name ("authorized"); the text form adds the enumeration's name
// ("AuthGateStatus.authorized").
QString authGateStatusName(AuthGateStatus status);
QString authGateStatusText(AuthGateStatus status);
QString telegramAuthChallengePhaseName(TelegramAuthChallengePhase phase);
QString telegramAuthChallengePhaseText(TelegramAuthChallengePhase phase);

} // namespace tavin

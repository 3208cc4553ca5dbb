/*
 * Turns the session enumerations into text through Qt's meta-object data, so the names follow the
 * declared enumerators and no second list has to be kept in step.
 */
#include "accounts/session/session_enums.h"

#include <QMetaEnum>

namespace tavin {

namespace {
// E must be registered with Q_ENUM. A number that matches no enumerator has no key and gives a
// null string.
template <typename E>
QString nameOf(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}
} // namespace

QString authGateStatusName(AuthGateStatus status) { return nameOf(status); }
QString authGateStatusText(AuthGateStatus status) { return QStringLiteral("AuthGateStatus.") + nameOf(status); }
QString telegramAuthChallengePhaseName(TelegramAuthChallengePhase phase) { return nameOf(phase); }
QString telegramAuthChallengePhaseText(TelegramAuthChallengePhase phase)
{
    return QStringLiteral("TelegramAuthChallengePhase.") + nameOf(phase);
}

} // namespace tavin

/*
 * Turns a challenge's expiry into the remaining time in the given language, as a pure function of
 * its arguments.
 */
#include "accounts/telegram/telegram_texts.h"

namespace tavin {

QString telegramExpiryText(const AppLocalizations &l, const std::optional<QDateTime> &expiresAt, const QDateTime &now)
{
    if (!expiresAt)
        return telegram_texts::tgExpiryUnknown(l);
    const qint64 ms = now.msecsTo(*expiresAt);
    // Exactly 0 ms left is not past yet and reads "0m 00s".
    if (ms < 0)
        return telegram_texts::tgExpiryPast(l);
    // The part second is dropped: 245900 ms gives 245 s, so "4m 05s". Minutes never roll into
    // hours: 3725 s reads "62m 05s".
    const qint64 seconds = ms / 1000;
    // %1: whole minutes, %2: the seconds, two digits.
    static constexpr Tr4 minutesSeconds{"%1m %2s", "%1м %2с", "%1分 %2秒", "%1د %2ث"};
    return minutesSeconds.in(l).arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tavin

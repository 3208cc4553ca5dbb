#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

namespace tavin {

class SessionController;

// What the account offers besides its sign-in: a linked Telegram account, a
// confirmed e-mail address, a login with a password, and when the sign-in was
// last confirmed again.
struct AccountSecurityState {
    bool telegramLinked = false;
    std::optional<QString> email;
    std::optional<QString> login;
    bool passwordConfigured = false;
    std::optional<QDateTime> confirmedAt;
    // The same moment on the monotonic clock: freshness is measured on it, so
    // setting the wall clock back never keeps a confirmation open.
    std::optional<std::chrono::milliseconds> confirmedTick;

    // Confirmed less than 10 whole minutes before `now` on the monotonic clock
    // (9:59 is fresh, 10:00 is not).
    bool isFresh(std::chrono::milliseconds now) const;

    // The state the session's profile, sign-in method and identity tell; never confirmed.
    static AccountSecurityState fromSession(const SessionController &session);

    struct Changes {
        std::optional<bool> telegramLinked = std::nullopt;
        std::optional<QString> email = std::nullopt;
        std::optional<QString> login = std::nullopt;
        std::optional<bool> passwordConfigured = std::nullopt;
        std::optional<QDateTime> confirmedAt = std::nullopt;
        std::optional<std::chrono::milliseconds> confirmedTick = std::nullopt;
        // Clears confirmedAt and its tick (a given time replaces it instead).
        bool clearConfirmedAt = false;
    };
    // The given fields replaced, the others kept.
    AccountSecurityState copyWith(const Changes &changes) const;

    bool operator==(const AccountSecurityState &) const = default;
};

} // namespace tavin

Q_DECLARE_METATYPE(tavin::AccountSecurityState)

#pragma once

#include "accounts/security/account_security_state.h"

#include <QObject>

namespace tavin {

// The account security state of one screen (the account screen and the home
// page each own one, so a confirmation counts only where it was made).
class AccountSecurityController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool telegramLinked READ telegramLinked NOTIFY stateChanged)

public:
    explicit AccountSecurityController(AccountSecurityState initial, QObject *parent = nullptr);

    const AccountSecurityState &state() const { return m_state; }
    bool telegramLinked() const { return m_state.telegramLinked; }

    // Merges what the session tells now: the flags only ever turn on, a known
    // e-mail or login replaces the held one, the confirmation time stays.
    // Observers are notified every time. Never fails.
    void syncFromSession(const SessionController &session);

signals:
    void stateChanged();

private:
    AccountSecurityState m_state;
};

} // namespace tavin

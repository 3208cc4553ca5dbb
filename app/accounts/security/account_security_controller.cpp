#include "accounts/security/account_security_controller.h"

namespace tavin {

AccountSecurityController::AccountSecurityController(AccountSecurityState initial, QObject *parent)
    : QObject(parent), m_state(std::move(initial))
{
}

void AccountSecurityController::syncFromSession(const SessionController &session)
{
    const AccountSecurityState fresh = AccountSecurityState::fromSession(session);
    AccountSecurityState::Changes changes;
    if (fresh.telegramLinked)
        changes.telegramLinked = true;
    if (fresh.passwordConfigured)
        changes.passwordConfigured = true;
    changes.email = fresh.email;
    changes.login = fresh.login;
    m_state = m_state.copyWith(changes);
    emit stateChanged();
}

} // namespace tavin

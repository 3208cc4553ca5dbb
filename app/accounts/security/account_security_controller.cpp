/*
 * Keeps one account security state and replaces it as a whole through setState, which re-arms the
 * freshness watch before it notifies. The account changes check freshness first, then await the
 * repository; those that alter the account copy the accepted value into the state on success only.
 * The controller can be destroyed during such a wait, so the state is touched afterwards only
 * while the guarded pointer still holds.
 */
#include "accounts/security/account_security_controller.h"

#include <QPointer>

namespace tavin {

AccountSecurityController::AccountSecurityController(AccountSecurityState initial, QObject *parent)
    : AccountSecurityController(std::move(initial), AccountSecurityServices{}, parent)
{
}

AccountSecurityController::AccountSecurityController(AccountSecurityState initial, AccountSecurityServices services,
                                                     QObject *parent)
    : QObject(parent), m_state(std::move(initial)), m_services(services), m_repository(services.api)
{
}

void AccountSecurityController::setState(AccountSecurityState state)
{
    m_state = std::move(state);
    watchFreshnessEnd();
    emit stateChanged();
}

void AccountSecurityController::watchFreshnessEnd()
{
    // A tick without a confirmation time counts as no confirmation, so clearing the time also ends
    // the watch.
    const std::optional<std::chrono::milliseconds> tick = m_state.confirmedAt ? m_state.confirmedTick : std::nullopt;
    // Unrelated changes, such as a new e-mail, keep the tick and must not schedule a second
    // callback for it.
    if (tick == m_watchedTick)
        return;
    m_watchedTick = tick;
    if (!tick || !isFresh())
        return;
    const std::chrono::milliseconds watched = *tick;
    m_services.monotonic->callAt(watched + std::chrono::minutes(10), this, [this, watched] {
        // A later confirmation has its own callback. Confirmed at minute 0 and again at minute 4,
        // the call at minute 10 stops here and the one at minute 14 announces the end.
        if (m_watchedTick != watched)
            return;
        if (isFresh()) {
            // Woken early: wait for the rest of the window.
            m_watchedTick.reset();
            watchFreshnessEnd();
            return;
        }
        // No field changed, but freshness depends on elapsed time, so bindings must be told to
        // read it again.
        emit stateChanged();
    });
}

void AccountSecurityController::syncFromSession(const SessionController &session)
{
    const AccountSecurityState fresh = AccountSecurityState::fromSession(session);
    AccountSecurityState::Changes changes;
    // Only true is passed on, so a session that does not know of a link made here cannot switch it
    // off.
    if (fresh.telegramLinked)
        changes.telegramLinked = true;
    if (fresh.passwordConfigured)
        changes.passwordConfigured = true;
    changes.email = fresh.email;
    changes.login = fresh.login;
    setState(m_state.copyWith(changes));
}

bool AccountSecurityController::isFresh() const { return m_state.isFresh(m_services.monotonic->elapsed()); }

void AccountSecurityController::requireFreshSession() const
{
    if (!isFresh())
        throw FreshSessionRequiredException();
}

void AccountSecurityController::markConfirmedNow()
{
    setState(m_state.copyWith(
        {.confirmedAt = m_services.clock->now().toLocalTime(), .confirmedTick = m_services.monotonic->elapsed()}));
}

void AccountSecurityController::clearConfirmation() { setState(m_state.copyWith({.clearConfirmedAt = true})); }

QCoro::Task<AccountActionResult> AccountSecurityController::setLoginPassword(QString login, QString password)
{
    // This runs inside a coroutine, so the exception reaches the caller when it awaits the task.
    requireFreshSession();
    const QPointer<AccountSecurityController> self(this);
    const QString trimmed = login.trimmed();
    const AccountActionResult result = co_await m_repository.setLoginPassword(trimmed, std::move(password));
    if (self && result.ok)
        setState(m_state.copyWith({.login = trimmed, .passwordConfigured = true}));
    co_return result;
}

QCoro::Task<AccountActionResult> AccountSecurityController::requestEmailLinkCode(QString email)
{
    requireFreshSession();
    // The state stays as it is: the address counts as linked only after confirmEmailLink succeeds.
    co_return co_await m_repository.requestEmailLinkCode(email.trimmed().toLower());
}

QCoro::Task<AccountActionResult> AccountSecurityController::confirmEmailLink(QString code, QString email)
{
    requireFreshSession();
    const QPointer<AccountSecurityController> self(this);
    const QString address = email.trimmed().toLower();
    // The repository takes the address before the code, the reverse of this method; both are
    // strings, so the compiler would not notice a swap.
    const AccountActionResult result = co_await m_repository.confirmEmailLink(address, code.trimmed());
    if (self && result.ok)
        setState(m_state.copyWith({.email = address}));
    co_return result;
}

QCoro::Task<AccountActionResult> AccountSecurityController::linkTelegram(TelegramAuthChallenge challenge)
{
    requireFreshSession();
    const QPointer<AccountSecurityController> self(this);
    const AccountActionResult result =
        co_await m_repository.linkTelegram(challenge.challengeId, challenge.challengeSecret);
    if (self && result.ok)
        setState(m_state.copyWith({.telegramLinked = true}));
    co_return result;
}

} // namespace tavin

#pragma once

#include "accounts/security/account_security_repository.h"
#include "accounts/security/account_security_state.h"
#include "accounts/security/monotonic_clock.h"
#include "accounts/telegram/telegram_auth_challenge.h"

#include "core/clock.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace tavin {

class BackendApi;

struct AccountSecurityServices {
    // Null: the process-wide backend client.
    BackendApi *api = nullptr;
    const MonotonicClock *monotonic = &MonotonicClock::system();
    const Clock *clock = &Clock::system();
};

// Freshness runs on the MonotonicClock (the wall clock plays no part): every
// change raises FreshSessionRequiredException before it sends anything when
// the confirmation is older than 10 minutes. A refusal reads the account
// security texts, never the backend's own message; one that asks for a fresh
// session carries the code "fresh_session_required".
//
// The account security state of one screen (the account screen and the home
// page each own one, so a confirmation counts only where it was made) and the
// four account changes, each of which needs a fresh confirmation.
class AccountSecurityController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool telegramLinked READ telegramLinked NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(QString login READ login NOTIFY stateChanged)
    Q_PROPERTY(bool passwordConfigured READ passwordConfigured NOTIFY stateChanged)
    // Announced with the state, and again when the 10-minute window ends.
    Q_PROPERTY(bool fresh READ isFresh NOTIFY stateChanged)

public:
    explicit AccountSecurityController(AccountSecurityState initial, QObject *parent = nullptr);
    AccountSecurityController(AccountSecurityState initial, AccountSecurityServices services,
                              QObject *parent = nullptr);

    const AccountSecurityState &state() const { return m_state; }
    bool telegramLinked() const { return m_state.telegramLinked; }
    QString email() const { return m_state.email.value_or(QString()); }
    QString login() const { return m_state.login.value_or(QString()); }
    bool passwordConfigured() const { return m_state.passwordConfigured; }
    bool isFresh() const;

    // Merges what the session tells now: the flags only ever turn on, a known
    // e-mail or login replaces the held one, the confirmation time stays.
    // Observers are notified every time. Never fails.
    void syncFromSession(const SessionController &session);

    // Raises FreshSessionRequiredException unless confirmed within 10 minutes.
    void requireFreshSession() const;
    void markConfirmedNow();
    void clearConfirmation();

    // Each first requires a fresh session (raising before anything is sent);
    // refusals and failures come back as results.
    // The login trimmed, the password exactly as typed.
    QCoro::Task<AccountActionResult> setLoginPassword(QString login, QString password);
    // The e-mail trimmed and lower-cased.
    QCoro::Task<AccountActionResult> requestEmailLinkCode(QString email);
    // The e-mail trimmed and lower-cased, the code trimmed (its case kept).
    QCoro::Task<AccountActionResult> confirmEmailLink(QString code, QString email);
    // A challenge the Telegram sheet saw confirmed.
    QCoro::Task<AccountActionResult> linkTelegram(TelegramAuthChallenge challenge);

signals:
    void stateChanged();

private:
    void setState(AccountSecurityState state);
    // Asks the monotonic clock to announce the end of the held confirmation's window.
    void watchFreshnessEnd();

    AccountSecurityState m_state;
    AccountSecurityServices m_services;
    AccountSecurityRepository m_repository;
    // The confirmation whose window end is awaited.
    std::optional<std::chrono::milliseconds> m_watchedTick;
};

} // namespace tavin

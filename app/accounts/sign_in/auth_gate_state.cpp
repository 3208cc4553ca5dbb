#include "accounts/sign_in/auth_gate_state.h"

#include "settings/appearance_settings.h"

#include "accounts/session/session_controller.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "settings/backend_error_texts.h"

#include "backend/client_version_policy.h"
#include "core/screen_services.h"
#include "core/async.h"
#include "settings/screen_hooks.h"
#include "ui/ui_host.h"


#include <utility>

namespace tavin {

namespace {

// A timer may be dropped from inside its own timeout (a check that signs out).
void dropTimer(std::unique_ptr<QTimer> &timer)
{
    if (!timer)
        return;
    timer->stop();
    timer.release()->deleteLater();
}

} // namespace

AuthGateState::AuthGateState(QObject *parent) : AuthGateState(ScreenServices<AuthGateServices>::make(), parent) {}

AuthGateState::AuthGateState(AuthGateServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.session && m_services.ui && m_services.policy && m_services.clock);
    RecoveryPhraseFlowHooks hooks;
    hooks.showMessage = [this](const QString &text, bool error) { showMessage(text, error); };
    hooks.setBusy = [this](bool on) { setBusy(on); };
    hooks.isShown = [this] { return isShown(); };
    m_recovery = new RecoveryPhraseFlowState(*m_services.flows.recoveryPhrase, *m_services.flows.backupDialogs,
                                             m_services.flows.backupIterations, ui(), std::move(hooks), this);
    connect(m_recovery, &RecoveryPhraseFlowState::recoveryPhraseChanged, this, &AuthGateState::recoveryPhraseChanged);
    connect(m_recovery, &RecoveryPhraseFlowState::phraseSavedChanged, this, &AuthGateState::phraseSavedChanged);
    connect(m_recovery, &RecoveryPhraseFlowState::savedBackupPathChanged, this,
            &AuthGateState::savedBackupPathChanged);
    // The e-mail code button's label is made from the language of the moment.
    onLanguageChange(this, [this] { emit resendChanged(); });
}

AuthGateState::~AuthGateState() { dispose(); }

AuthGateStatus AuthGateState::status() const { return session().status(); }

bool AuthGateState::testBinding() const
{
    return m_services.testBinding();
}

void AuthGateState::start()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    m_lifecycle = m_services.lifecycle;
    if (m_lifecycle)
        m_lifecycleConnection = connect(m_lifecycle.data(), &AppLifecycleSource::stateChanged, this,
                                        &AuthGateState::onAppResumed);
    m_policyConnection = connect(m_services.policy, &ClientVersionPolicy::policyChanged, this, &AuthGateState::onPolicyChanged);
    m_statusConnection = connect(m_services.session, &SessionController::statusChanged, this, [this] {
        emit statusChanged();
        // A status reached after a failed restore shows itself.
        m_restoreFailed = false;
        updateView();
        closeRoutesOnSignOut();
        onStatusChanged();
    });
    updateView();
    spawnLogged(startUp(), QStringLiteral("Authentication gate start-up"));
    spawnLogged(probeAppleAvailability(), QStringLiteral("Apple sign-in probe"));
    spawnLogged(probeGoogleAvailability(), QStringLiteral("Google sign-in probe"));
    onPolicyChanged();
}

void AuthGateState::retry()
{
    if (!isShown() || !m_restoreFailed || m_restoring)
        return;
    m_restoreFailed = false;
    updateView();
    spawnLogged(startUp(), QStringLiteral("Authentication gate start-up"));
}

QCoro::Task<> AuthGateState::startUp()
{
    const QPointer<AuthGateState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };
    m_restoring = true;
    if (!testBinding())
        co_await policy().refresh(true);
    if (!shown())
        co_return;
    SessionController *session = m_services.session;
    const std::exception_ptr failure = (co_await outcomeOf(session->restoreSession())).failure;
    if (!shown())
        co_return;
    m_restoring = false;
    if (failure) {
        // The keyring or the preferences could not be read: the gate offers a retry
        // instead of a progress view that never ends.
        logLine(QStringLiteral("⚠️ Session restore failed: %1").arg(textFormOf(failure)));
        m_restoreFailed = true;
        updateView();
        co_return;
    }
    onStatusChanged();
}

void AuthGateState::onStatusChanged()
{
    if (!isShown() || testBinding())
        return;
    const AuthGateStatus current = session().status();
    if (current != AuthGateStatus::authorized)
        dropTimer(m_sessionCheckTimer);
    else if (!m_sessionCheckTimer)
        startSessionCheckTimer();
    if (current == AuthGateStatus::unauthenticated)
        spawnLogged(stopVpnOnSignOut(), QStringLiteral("VPN stop after sign-out"));
}

void AuthGateState::closeRoutesOnSignOut()
{
    // A failed sign-in also ends in unauthenticated: its sheet or dialog stays.
    switch (status()) {
    case AuthGateStatus::loading: return;
    case AuthGateStatus::unauthenticated: break;
    default: m_hadSession = true; return;
    }
    if (!std::exchange(m_hadSession, false) || !isShown())
        return;
    // Pages and sheets of the session that ended must not stay above the sign-in screen.
    if (UiHost *host = ui())
        host->clearToRoot();
}

void AuthGateState::startSessionCheckTimer()
{
    m_sessionCheckTimer = std::make_unique<QTimer>();
    m_sessionCheckTimer->setInterval(m_services.timings.sessionCheckPeriod);
    connect(m_sessionCheckTimer.get(), &QTimer::timeout, this, [this] {
        if (session().status() == AuthGateStatus::authorized)
            spawnLogged(session().refreshInBackground(), QStringLiteral("Background session check"));
    });
    m_sessionCheckTimer->start();
}

void AuthGateState::onAppResumed(Qt::ApplicationState state)
{
    if (!isShown() || state != Qt::ApplicationActive || session().status() != AuthGateStatus::authorized)
        return;
    dropTimer(m_resumeDebounce);
    m_resumeDebounce = std::make_unique<QTimer>();
    m_resumeDebounce->setSingleShot(true);
    m_resumeDebounce->setInterval(m_services.timings.resumeDelay);
    connect(m_resumeDebounce.get(), &QTimer::timeout, this, [this] {
        dropTimer(m_resumeDebounce);
        spawnLogged(session().refreshInBackground(), QStringLiteral("Background session check"));
    });
    m_resumeDebounce->start();
}

QCoro::Task<> AuthGateState::stopVpnOnSignOut()
{
    try {
        auto stop = m_services.stopVpn;
        co_await stop();
    } catch (...) {
        // Nothing to report: the session is over either way.
    }
}

void AuthGateState::updateView()
{
    View next = View::Progress;
    if (m_restoreFailed) {
        next = View::RestoreError;
    } else {
        switch (status()) {
        case AuthGateStatus::loading:
        case AuthGateStatus::checkingSubscription: next = View::Progress; break;
        case AuthGateStatus::unauthenticated: next = View::SignIn; break;
        case AuthGateStatus::authorized:
        case AuthGateStatus::noSubscription: next = View::Main; break;
        }
    }
    if (next == m_view)
        return;
    m_view = next;
    emit viewChanged();
}

void AuthGateState::stopTimers()
{
    dropTimer(m_resumeDebounce);
    dropTimer(m_sessionCheckTimer);
    dropTimer(m_resendTicker);
}

void AuthGateState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stopTimers();
    disconnect(m_statusConnection);
    disconnect(m_lifecycleConnection);
    disconnect(m_policyConnection);
}

void AuthGateState::setEmail(const QString &text)
{
    if (m_email == text)
        return;
    m_email = text;
    emit emailChanged();
}

void AuthGateState::setOptionalEmail(const QString &text)
{
    if (m_optionalEmail == text)
        return;
    m_optionalEmail = text;
    emit optionalEmailChanged();
}

void AuthGateState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void AuthGateState::setCodeSent(bool on)
{
    if (m_codeSent == on)
        return;
    m_codeSent = on;
    emit codeSentChanged();
}

void AuthGateState::setRegistrationCodeSent(bool on)
{
    if (m_registrationCodeSent == on)
        return;
    m_registrationCodeSent = on;
    emit registrationCodeSentChanged();
}

int AuthGateState::resendSecondsLeft() const
{
    if (!m_resendDeadline)
        return 0;
    // Whole seconds after the current one: the full cool-down reads 1:59 at once.
    const qint64 msLeft = clock().now().msecsTo(*m_resendDeadline);
    return msLeft > 0 ? int((msLeft - 1) / 1000) : 0;
}

QString AuthGateState::emailCodeButtonLabel() const
{
    const AppLocalizations &l = currentAppLocalizations();
    if (const int left = resendSecondsLeft(); left >= 1)
        return retryInText(l, left);
    return m_codeSent ? sign_in_texts::sendCodeAgain(l) : sign_in_texts::getCode(l);
}

void AuthGateState::startResendCooldown()
{
    m_resendDeadline = clock().now().addSecs(120);
    dropTimer(m_resendTicker);
    m_resendTicker = std::make_unique<QTimer>();
    m_resendTicker->setInterval(std::chrono::seconds(1));
    connect(m_resendTicker.get(), &QTimer::timeout, this, [this] {
        if (!isShown()) {
            dropTimer(m_resendTicker);
            return;
        }
        if (resendSecondsLeft() <= 0) {
            dropTimer(m_resendTicker);
            m_resendDeadline.reset();
        }
        emit resendChanged();
    });
    m_resendTicker->start();
    emit resendChanged();
}

QCoro::Task<bool> AuthGateState::checkVersionGate(QString feature)
{
    const QPointer<AuthGateState> self(this);
    ClientVersionPolicy &policy = this->policy();
    const bool allowed = co_await policy.isFeatureAllowed(feature);
    if (allowed || !self || !self->isShown())
        co_return allowed;
    const QString message = policy.userMessage();
    showMessage(message.isEmpty() ? versionNoLongerSupportedText.current() : message, true);
    co_return false;
}

void AuthGateState::requestEmailCode(bool forRegistration)
{
    spawnLogged(sendEmailCode(forRegistration), QStringLiteral("E-mail code request"));
}

QCoro::Task<> AuthGateState::sendEmailCode(bool forRegistration)
{
    const QPointer<AuthGateState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };
    if (!(co_await checkVersionGate(QStringLiteral("email_otp_auth_v1"))) || !shown())
        co_return;
    if (const int left = resendSecondsLeft(); left >= 1) {
        showMessage(resendAvailableInText(currentAppLocalizations(), left), true);
        co_return;
    }
    const QString address = (forRegistration ? m_optionalEmail : m_email).trimmed();
    if (address.isEmpty())
        co_return;
    setBusy(true);
    SessionController *session = m_services.session;
    bool sent = false;
    try {
        co_await session->requestEmailCode(address);
        sent = true;
    } catch (...) {
    }
    if (!shown())
        co_return;
    if (sent) {
        setCodeSent(true);
        if (forRegistration)
            setRegistrationCodeSent(true);
        startResendCooldown();
        showMessage(sign_in_texts::codeSentToEmail.current());
    } else {
        showMessage(sign_in_texts::couldNotSendCode.current(), true);
    }
    setBusy(false);
}

void AuthGateState::showMessage(const QString &text, bool error)
{
    if (!isShown())
        return;
    if (error)
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
    if (UiHost *host = ui())
        host->showSnack(text, SnackOptions::seconds(4));
}

} // namespace tavin

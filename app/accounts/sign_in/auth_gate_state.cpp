/*
 * Drives the gate from start() to dispose(). The session's signals are connected before the
 * restore is launched, so a status reached during the restore is already handled. Each status
 * change first settles the view, then the routes, then the check timer and the VPN. Coroutines and
 * handlers ask isShown() before they act, so after dispose() a late result has no effect.
 */
#include "accounts/sign_in/auth_gate_state.h"

#include "accounts/session/session_controller.h"
#include "accounts/sign_in/sign_in_texts.h"

#include "backend/client_version_policy.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/preferences_store.h"
#include "settings/secure_storage.h"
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
    // The pointer is null at once, so sessionCheckRunning() and resumeCheckPending() are right
    // immediately, while the timer object lives until control returns to the event loop.
    timer.release()->deleteLater();
}

} // namespace

AuthGateState::AuthGateState(QObject *parent) : AuthGateState(ScreenServices<AuthGateServices>::make(), parent) {}

AuthGateState::AuthGateState(AuthGateServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // These four are used later without a null test. The lifecycle source is left out because
    // start() accepts a null one.
    Q_ASSERT(m_services.session && m_services.ui && m_services.policy && m_services.clock);
    m_form = new SignInFormState(m_services, this);
}

AuthGateState::~AuthGateState() { dispose(); }

AuthGateStatus AuthGateState::status() const { return session().status(); }

bool AuthGateState::testBinding() const { return m_services.testBinding(); }

void AuthGateState::start()
{
    // Start-up happens once: a second call does nothing, and a disposed gate cannot be started
    // again.
    if (m_started || m_disposed)
        return;
    m_started = true;
    m_lifecycle = m_services.lifecycle;
    if (m_lifecycle)
        m_lifecycleConnection =
            connect(m_lifecycle.data(), &AppLifecycleSource::stateChanged, this, &AuthGateState::onAppResumed);
    m_statusConnection = connect(m_services.session, &SessionController::statusChanged, this, [this] {
        emit statusChanged();
        // A status reached after a failed restore shows itself.
        m_restoreFailed = false;
        // Must follow the reset of m_restoreFailed, because updateView puts the restore error
        // before any status.
        updateView();
        closeRoutesOnSignOut();
        onStatusChanged();
    });
    m_settingsConnection = connect(m_services.session, &SessionController::settingsNotSaved, this, [this] {
        if (ui())
            ui()->showSnack(sign_in_texts::signedInSettingsNotSaved.current().arg(
                                isolated(PreferencesStore::instance().filePath())),
                            SnackOptions::seconds(8, true));
    });
    updateView();
    spawnLogged(startUp(), QStringLiteral("Authentication gate start-up"));
    m_form->start();
}

void AuthGateState::retry()
{
    // Ignored unless a restore has failed and none is running, so repeated presses start one
    // restore.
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
    // outcomeOf hands the exception over as a value, so a closed gate can leave before anything is
    // logged or shown.
    const std::exception_ptr failure = (co_await outcomeOf(session->restoreSession())).failure;
    if (!shown())
        co_return;
    m_restoring = false;
    if (failure) {
        // The keyring or the preferences could not be read: the gate offers a retry
        // instead of a progress view that never ends.
        logLine(QStringLiteral("⚠️ Session restore failed: %1").arg(textFormOf(failure)));
        m_restoreFailed = true;
        // Cleared first, so the reason of an earlier attempt does not stay for a different
        // failure.
        m_noKeyringService = false;
        try {
            // Rethrown only to learn its type; other exceptions leave the flag false.
            std::rethrow_exception(failure);
        } catch (const SecureStorageException &error) {
            m_noKeyringService = error.code() == QLatin1String(kNoKeyringServiceCode);
        } catch (...) {
        }
        updateView();
        co_return;
    }
    // Evaluated here too, in case the restore ended without a status change. A check timer already
    // started by the signal is kept, not doubled.
    onStatusChanged();
}

void AuthGateState::onStatusChanged()
{
    if (!isShown() || testBinding())
        return;
    const AuthGateStatus current = session().status();
    // Only an authorized session is checked periodically. A running timer is left alone, so a
    // repeated authorized status does not restart its period.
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
    // The exchange also clears the mark, so one sign-out closes the routes once. Authorized,
    // loading, unauthenticated closes them; unauthenticated, loading, unauthenticated does not, as
    // the mark was never set.
    if (!std::exchange(m_hadSession, false) || !isShown())
        return;
    // The next person at the machine finds no secret of the last one in the form.
    m_form->clearSecrets();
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
    // A new activation replaces the waiting timer. With the default 1500 ms, activations at 0 and
    // 1000 ms give one check, at 2500 ms.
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
        // The copy lives in the coroutine's frame. A lambda's coroutine refers to the lambda's
        // captures, so these must last until it ends, even if the gate is destroyed meanwhile.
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
    // Notifies only on a real change: authorized to noSubscription is Main both times and emits
    // nothing.
    setIfChanged(this, m_view, next, &AuthGateState::viewChanged);
}

void AuthGateState::stopTimers()
{
    dropTimer(m_resumeDebounce);
    dropTimer(m_sessionCheckTimer);
}

void AuthGateState::dispose()
{
    if (m_disposed)
        return;
    // Set first, so isShown() is already false while the rest is torn down.
    m_disposed = true;
    stopTimers();
    disconnect(m_statusConnection);
    disconnect(m_settingsConnection);
    disconnect(m_lifecycleConnection);
    // Valid from the destructor too: the form is a child object, and QObject deletes children only
    // after this class's destructor body has run.
    m_form->dispose();
}

} // namespace tavin

/*
 * Chooses the view the window shows and looks after the session behind it. start() subscribes to
 * status and application state changes, then startUp() refreshes the version policy and restores
 * the session. Later status changes pass through updateView() for the view and onStatusChanged()
 * for the timers and the VPN stop. isShown() guards this work, so start() has to come first and
 * dispose() ends it for good. A coroutine can outlive the object, which is why startUp() checks a
 * QPointer after its awaits.
 */
#include "accounts/auth_gate_state.h"

#include "accounts/session_controller.h"

#include "backend/client_version_policy.h"
#include "connection/service/linux_vpn_service.h"
#include "core/async.h"
#include "settings/test_binding.h"

#include <QGuiApplication>

namespace tavin {

namespace {

// A timer may be dropped from inside its own timeout (a check that signs out).
void dropTimer(std::unique_ptr<QTimer> &timer)
{
    // deleteLater() leaves the deletion to the event loop, since destroying a QTimer while its own
    // timeout signal is running would crash. The pointer is null right away, so the owner can
    // create a new timer in the same call.
    if (!timer)
        return;
    timer->stop();
    timer.release()->deleteLater();
}

} // namespace

AppLifecycleSource *AppLifecycleSource::application()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    // One source serves the whole process. It is a child of the application object and dies with
    // it; the QPointer then reads null and the next call builds a new source.
    static QPointer<AppLifecycleSource> source;
    if (!source) {
        source = new AppLifecycleSource(app);
        QObject::connect(app, &QGuiApplication::applicationStateChanged, source.data(),
                         &AppLifecycleSource::stateChanged);
    }
    return source.data();
}

AuthGateState::AuthGateState(QObject *parent) : AuthGateState(AuthGateServices{}, parent) {}

// m_session and m_policy are declared before m_services, so both are copied out before `services`
// is moved from. Keep that member order.
AuthGateState::AuthGateState(AuthGateServices services, QObject *parent)
    : QObject(parent), m_session(services.session), m_policy(services.policy), m_services(std::move(services))
{
}

AuthGateState::~AuthGateState() { dispose(); }

// Reads as loading until start() has filled in the session, so the properties can be read early.
AuthGateStatus AuthGateState::status() const { return m_session ? m_session->status() : AuthGateStatus::loading; }

bool AuthGateState::testBinding() const
{
    return m_services.testBinding ? m_services.testBinding() : isTestBinding();
}

void AuthGateState::start()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    if (!m_session)
        m_session = &SessionController::instance();
    if (!m_policy)
        m_policy = &clientVersionPolicy();
    m_lifecycle = m_services.lifecycle ? m_services.lifecycle : AppLifecycleSource::application();
    if (m_lifecycle)
        m_lifecycleConnection = connect(m_lifecycle.data(), &AppLifecycleSource::stateChanged, this,
                                        &AuthGateState::onAppResumed);
    // The failure flag has to be cleared before updateView(), which would otherwise keep showing
    // RestoreError whatever the new status is.
    m_statusConnection = connect(m_session, &SessionController::statusChanged, this, [this] {
        emit statusChanged();
        // A status reached after a failed restore shows itself.
        m_restoreFailed = false;
        updateView();
        onStatusChanged();
    });
    updateView();
    spawnLogged(startUp(), QStringLiteral("Authentication gate start-up"));
}

// Does nothing unless a restore has failed and none is running, so repeated clicks start one
// restore.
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
    // The pointer is tested first: after an await the object may be gone, and isShown() would read
    // freed memory.
    const auto shown = [&self] { return self && self->isShown(); };
    m_restoring = true;
    if (!testBinding())
        co_await m_policy->refresh(true);
    if (!shown())
        co_return;
    SessionController *session = m_session;
    std::exception_ptr failure;
    // The exception is only stored here, so the check below runs before a member is touched or an
    // error is shown for a gate already closed.
    try {
        co_await session->restoreSession();
    } catch (...) {
        failure = std::current_exception();
    }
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
    // Evaluates the status once even if the restore ended without a statusChanged signal.
    onStatusChanged();
}

void AuthGateState::onStatusChanged()
{
    if (!isShown() || testBinding())
        return;
    // A running timer is left alone when authorized is reported again, so repeated signals do not
    // keep pushing the next check back.
    const AuthGateStatus current = m_session->status();
    if (current != AuthGateStatus::authorized)
        dropTimer(m_sessionCheckTimer);
    else if (!m_sessionCheckTimer)
        startSessionCheckTimer();
    if (current == AuthGateStatus::unauthenticated)
        spawnLogged(stopVpnOnSignOut(), QStringLiteral("VPN stop after sign-out"));
}

void AuthGateState::startSessionCheckTimer()
{
    m_sessionCheckTimer = std::make_unique<QTimer>();
    m_sessionCheckTimer->setInterval(m_services.timings.sessionCheckPeriod);
    connect(m_sessionCheckTimer.get(), &QTimer::timeout, this, [this] {
        // Asks for the status again at each tick, because the timer may fire when the session is
        // no longer authorized.
        if (m_session->status() == AuthGateStatus::authorized)
            spawnLogged(m_session->refreshInBackground(), QStringLiteral("Background session check"));
    });
    m_sessionCheckTimer->start();
}

void AuthGateState::onAppResumed(Qt::ApplicationState state)
{
    if (!isShown() || state != Qt::ApplicationActive || m_session->status() != AuthGateStatus::authorized)
        return;
    // Each return to the foreground restarts the delay. With the default 1500 ms, activations at 0
    // and 1000 ms lead to one check at 2500 ms.
    dropTimer(m_resumeDebounce);
    m_resumeDebounce = std::make_unique<QTimer>();
    m_resumeDebounce->setSingleShot(true);
    m_resumeDebounce->setInterval(m_services.timings.resumeDelay);
    connect(m_resumeDebounce.get(), &QTimer::timeout, this, [this] {
        // Dropped first, so resumeCheckPending() is already false when the check starts.
        dropTimer(m_resumeDebounce);
        spawnLogged(m_session->refreshInBackground(), QStringLiteral("Background session check"));
    });
    m_resumeDebounce->start();
}

QCoro::Task<> AuthGateState::stopVpnOnSignOut()
{
    try {
        if (m_services.stopVpn) {
            // The copy lives in the coroutine frame, so the callable and its captures last until
            // the stop is finished, even if the gate is destroyed meanwhile.
            auto stop = m_services.stopVpn;
            co_await stop();
        } else {
            co_await LinuxVpnService::instance().disconnect();
        }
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
}

void AuthGateState::dispose()
{
    if (m_disposed)
        return;
    // Set before anything else, so a coroutine that resumes later sees isShown() as false and
    // stops.
    m_disposed = true;
    stopTimers();
    disconnect(m_statusConnection);
    disconnect(m_lifecycleConnection);
}

} // namespace tavin

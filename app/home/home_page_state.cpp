/*
 * Runs the home screen's VPN cycle: connecting, disconnecting, reconnecting on its own and showing
 * the state of each. A tap enters connect(), which passes a chain of checks, fetches the route
 * config, starts the engine and ends in connectSucceeded() or connectFailed(). The engine's own
 * reports arrive in onConnectionStatus() alongside; m_connecting and m_connectInFlight tell it
 * when a running task owns the display. Silent connects come from the reconnect scheduler and from
 * re-applied routing settings. Tasks hold a QPointer to the screen and test it after a wait, since
 * the screen may be gone by then.
 */
#include "home/home_page_state.h"

#include "settings/appearance_settings.h"

#include "home/connect_cycle_tools.h"
#include "home/connect_errors.h"
#include "home/home_notices.h"
#include "home/home_texts.h"
#include "home/location_labels.h"
#include "settings/backend_error_texts.h"

#include "accounts/security/account_security_controller.h"
#include "connection/xray/share_link_config_builder.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/screen_hooks.h"
#include "ui/ui_host.h"
#include "ui/ui_routes.h"

#include <QScopeGuard>

#include <utility>

namespace tavin {

namespace {

void logTagged(const QString &line, std::exception_ptr error = nullptr)
{
    static TaggedLogger log(QStringLiteral("HomePage"));
    if (error)
        log.logError(line, error);
    else
        log.log(line);
}

const AppLocalizations &lang() { return currentAppLocalizations(); }

} // namespace

// The other members are built from m_services, not from the parameter, which has been moved from
// by then. This needs m_services to be declared before them in the class. A route config cache
// that comes with the services is used as it is; without one the screen makes its own.
HomePageState::HomePageState(HomeServices services, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_routeConfigs(m_services.routeConfigCache ? m_services.routeConfigCache : new RouteConfigCache(nullptr, this)),
      m_autoReconnect(new AutoReconnectScheduler(m_services.reconnectTimers, this)),
      m_notices(
          new HomeNotices(m_services.ui, *m_services.clock, m_services.timings, m_services.seams.tapFeedback, this))
{
    m_sessionTimer.setInterval(m_services.timings.sessionTick);
    QObject::connect(&m_sessionTimer, &QTimer::timeout, this, [this] {
        // The timer can already run while a connect still sits out its minimum phase. Those ticks
        // are not counted: the seconds start once the screen shows the connection.
        if (m_connected) {
            ++m_sessionSeconds;
            emit sessionSecondsChanged();
        }
    });

    spawnLogged(loadLocations(), QStringLiteral("Loading locations"));
    spawnLogged(loadAutoReconnectSetting(), QStringLiteral("Reading auto reconnect"));
    startRoutingPanel();
    QObject::connect(m_services.settings, &HomeSettings::autoReconnectChanged, this,
                     &HomePageState::onAutoReconnectSettingChanged);
    // State labels, location names and the load failure read in the language of the moment.
    onLanguageChange(this, [this] {
        // Only signals are needed here. Location views and the load error look up the language at
        // each read, so reading them again gives the new texts.
        emit statusTextChanged();
        emit locationsChanged();
        emit selectedLocationChanged();
        emit locationsLoadErrorChanged();
    });
    QObject::connect(m_services.engine, &HomeEngine::statusChanged, this, &HomePageState::onConnectionStatus);
    QObject::connect(m_services.engine, &HomeEngine::stopRequestedSignal, this, &HomePageState::onStopRequested);
    QObject::connect(m_services.engine, &HomeEngine::coreCrashed, this, &HomePageState::onCoreCrashed);
    QObject::connect(m_services.session, &HomeSession::statusChanged, this, &HomePageState::onSessionChanged);
    QObject::connect(m_services.session, &HomeSession::deepLink, this, &HomePageState::onDeepLink);
    if (const SessionController *session = m_services.session->controller())
        m_accountSecurity = new AccountSecurityController(AccountSecurityState::fromSession(*session), this);
    // Once after the first frame: the next turn of the event loop.
    QTimer::singleShot(0, this, &HomePageState::onSessionChanged);
}

HomePageState::HomePageState(QObject *parent) : HomePageState(ScreenServices<HomeServices>::make(), parent) {}

void HomePageState::startRoutingPanel()
{
    RoutingPanelServices services{m_services.routingSettings, m_services.apps, m_services.appIcons, m_services.ui,
                                  m_services.appSelectionTimings};
    RoutingPanelHooks hooks;
    hooks.locked = [this] { return routingLocked(); };
    hooks.showError = [this](const QString &text) { showSnack(text, true); };
    hooks.reapply = [this] { return reapplyRoutingSettings(); };
    m_routingPanel = new RoutingPanelState(std::move(services), std::move(hooks), this);
    // The panel asks for the lock through a hook and cannot notice by itself that the answer
    // changed. These three signals make it look again when a connect begins or ends.
    for (auto lockChanged :
         {&HomePageState::connectedChanged, &HomePageState::connectingChanged, &HomePageState::connectInFlightChanged})
        QObject::connect(this, lockChanged, m_routingPanel, &RoutingPanelState::viewChanged);
    m_routingPanel->start();
}

// Ends what this screen started around the connection: timer, pending reconnect and monitors. The
// engine is not told to stop here.
HomePageState::~HomePageState()
{
    m_sessionTimer.stop();
    m_autoReconnect->cancel();
    // The health monitor is process-wide: it must not call back into a dead screen.
    m_services.monitors->stopHealth();
    m_services.monitors->stopTraffic();
}

QString HomePageState::selectedLocationName() const
{
    if (!m_selectedLocation)
        return {};
    return m_selectedLocation->displayLabel.isEmpty() ? m_selectedLocation->name : m_selectedLocation->displayLabel;
}

// Gives text only for the notice kind. A message already told in a snack bar or dialog comes back
// empty, so that it does not show twice.
QString HomePageState::statusNotice() const
{
    return m_statusKind == StatusKind::notice ? m_statusText.text() : QString();
}

// --- state updates: a signal only on a change ---

void HomePageState::setConnected(bool v) { setIfChanged(this, m_connected, v, &HomePageState::connectedChanged); }
void HomePageState::setConnecting(bool v) { setIfChanged(this, m_connecting, v, &HomePageState::connectingChanged); }
void HomePageState::setDisconnecting(bool v)
{
    setIfChanged(this, m_disconnecting, v, &HomePageState::disconnectingChanged);
}
void HomePageState::setStatusText(const QString &v, bool told)
{
    const StatusKind kind = told ? StatusKind::told : StatusKind::notice;
    // The kind counts as a change of its own, because statusNotice() depends on it: the same text
    // going from told to notice must still signal. In the test below assign() has to stand on the
    // left; on the right, a changed kind would skip it and keep the old text.
    const bool kindChanged = std::exchange(m_statusKind, kind) != kind;
    if (m_statusText.assign(LiveText(v)) || kindChanged)
        emit statusTextChanged();
}
// Keeps the text row itself instead of a finished translation, unlike the overload above.
void HomePageState::setStatusText(const Tr4 &row, StatusKind kind)
{
    const bool kindChanged = std::exchange(m_statusKind, kind) != kind;
    if (m_statusText.assign(LiveText(row)) || kindChanged)
        emit statusTextChanged();
}
void HomePageState::setConnectionUnstable(bool v)
{
    setIfChanged(this, m_connectionUnstable, v, &HomePageState::connectionUnstableChanged);
}
void HomePageState::setLocationsLoading(bool v)
{
    setIfChanged(this, m_locationsLoading, v, &HomePageState::locationsLoadingChanged);
}
void HomePageState::setConnectInFlight(bool v)
{
    setIfChanged(this, m_connectInFlight, v, &HomePageState::connectInFlightChanged);
}
// Sends no signal: only onSessionChanged() reads it, to leave the plans prompt to the check that
// is running.
void HomePageState::setSessionCheckRunning(bool v) { m_sessionCheckRunning = v; }
void HomePageState::setAutoReconnectEnabled(bool v)
{
    setIfChanged(this, m_autoReconnectEnabled, v, &HomePageState::autoReconnectEnabledChanged);
}

// The text comes last, so whoever reacts to statusTextChanged already finds all three flags down.
void HomePageState::idle(const QString &status, bool told)
{
    setConnected(false);
    setConnecting(false);
    setDisconnecting(false);
    setStatusText(status, told);
}
void HomePageState::idle(const Tr4 &status)
{
    setConnected(false);
    setConnecting(false);
    setDisconnecting(false);
    setStatusText(status);
}

// --- connect cycle ---

void HomePageState::toggle() { spawnLogged(toggleConnection(), QStringLiteral("Toggling the connection")); }

// A tap in the middle of a change does nothing, because connect() and disconnect() both return at
// once while m_connecting is up, and a running stop or network repair raises it too.
QCoro::Task<> HomePageState::toggleConnection()
{
    if (m_connected)
        co_await disconnect();
    else
        co_await connect(false);
}

// The in-flight flag of one connect: set for its whole run and cleared on every
// way out, unless released earlier (a reconnect it schedules must not see it).
class HomePageState::ConnectInFlight : public FlagGuard<HomePageState> {
public:
    explicit ConnectInFlight(HomePageState *home) : FlagGuard(home, &HomePageState::setConnectInFlight) {}
};

QCoro::Task<> HomePageState::connect(bool silent)
{
    // Two flags, as neither covers everything: m_connectInFlight is up from the first check on,
    // before anything shows as connecting, while m_connecting also stands for a running stop,
    // repair or re-apply.
    if (m_connecting || m_connectInFlight)
        co_return;
    QPointer<HomePageState> self(this);
    ConnectInFlight inFlight(this);

    // Only a connect asked for by the user lifts an earlier stop and ends a pending reconnect. A
    // silent one may have been called by the scheduler itself and must not cancel it.
    if (!silent) {
        m_userStopped = false;
        cancelAutoReconnect();
    }
    // A re-apply asked for meanwhile is dropped unless this connect ends connected.
    auto dropPendingReapply = qScopeGuard([self] {
        // After a success nothing is lost here: connectSucceeded() has already taken the flag and
        // queued the re-apply by the time this guard runs.
        if (self)
            self->m_reapplyPending = false;
    });
    // Each check deals with its own refusal, and the first false ends the connect. The helper
    // permission comes last because it is the one that raises m_connecting, which it also takes
    // down again when refused.
    const bool allowed = co_await checkConnectAllowed(silent);
    if (!self || !allowed)
        co_return;
    const bool located = co_await checkSelectedLocation(silent);
    if (!self || !located)
        co_return;
    const bool clear = co_await checkNoVpnConflict(silent, inFlight);
    if (!self || !clear)
        co_return;
    const bool permitted = co_await checkHelperPermission(silent);
    if (!self || !permitted)
        co_return;
    co_await startConnection(silent, inFlight);
}

QCoro::Task<bool> HomePageState::checkConnectAllowed(bool silent)
{
    QPointer<HomePageState> self(this);
    const QString feature = QStringLiteral("vpn_connection_v1");
    const bool allowed = co_await m_notices->featureAllowed(feature, versionNoLongerSupportedText.in(lang()), !silent);
    if (!self || !allowed)
        co_return false;
    co_return co_await ensureSession(silent);
}

QCoro::Task<bool> HomePageState::checkSelectedLocation(bool silent)
{
    QPointer<HomePageState> self(this);
    if (!m_selectedLocation) {
        co_await m_services.seams.tapFeedback();
        if (self)
            m_notices->plainSnack(home_texts::locationsLoading.in(lang()));
        co_return false;
    }
    // A location out of traffic may have been topped up since the list was loaded.
    if (m_selectedLocation->quotaLimitExceeded) {
        // The reload also chooses the selection anew, so the test below may judge another location
        // than the one that was full. If the load fails, the old entry stays and is refused.
        co_await loadLocations(false);
        if (!self || !m_selectedLocation)
            co_return false;
    }
    if (m_selectedLocation->connectable && !m_selectedLocation->quotaLimitExceeded)
        co_return true;
    co_await m_services.seams.tapFeedback();
    if (!self)
        co_return false;
    showSnack(home_texts::trafficEnded.in(lang()), true);
    if (!silent) {
        // The account screen is awaited with the in-flight flag still up, so no other connect
        // starts until its result is in.
        RouteHandle account = openAccountScreen(true);
        co_await account.result();
    }
    co_return false;
}

QCoro::Task<bool> HomePageState::checkNoVpnConflict(bool silent, ConnectInFlight &inFlight)
{
    QPointer<HomePageState> self(this);
    Outcome<void> conflicts = co_await outcomeOf(m_services.engine->checkNetworkConflicts());
    if (!self)
        co_return false;
    // Only a recognised VPN conflict blocks the connect. If the check itself fails for some other
    // reason, the connect goes on and the engine has the last word.
    if (!conflicts.failure || !isVpnConflictError(conflicts.failure))
        co_return true;
    if (silent) {
        // The scheduler refuses while a connect runs.
        inFlight.release();
        const QString reason = QStringLiteral("auto-reconnect-vpn-conflict");
        co_await scheduleAutoReconnect(reason);
    } else {
        co_await m_services.seams.tapFeedback();
        if (self)
            co_await showVpnConflictDialog(stripBadStatePrefix(conflicts.failure));
    }
    co_return false;
}

QCoro::Task<bool> HomePageState::checkHelperPermission(bool silent)
{
    QPointer<HomePageState> self(this);
    setConnecting(true);
    setStatusText(home_texts::connecting);
    Outcome<HelperPermissionResult> permission = co_await outcomeOf(m_services.engine->ensureHelperPermission(!silent));
    if (!self)
        co_return false;
    HelperPermissionResult granted;
    // A thrown failure is turned into a refusal with a message, so one path below handles both.
    if (permission.failure)
        granted = {false, stripBadStatePrefix(permission.failure)};
    else
        granted = *permission.value;
    if (granted.ok)
        co_return true;
    // No later step will run to restore the display, so the label and the flag set above are put
    // back here.
    setStatusText(home_texts::disconnected);
    setConnecting(false);
    if (!granted.message.isEmpty() && !silent) {
        co_await m_services.seams.tapFeedback();
        if (self)
            m_notices->plainSnack(granted.message);
    }
    co_return false;
}

QCoro::Task<> HomePageState::startConnection(bool silent, ConnectInFlight &inFlight)
{
    QPointer<HomePageState> self(this);
    setConnecting(true);
    setDisconnecting(false);
    setStatusText(home_texts::connecting);
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Copied before the first wait: a sweep or a new pick can replace m_selectedLocation while the
    // engine starts, and the location remembered as successful must be the one that was used.
    const ServerEntry location = *m_selectedLocation;
    Outcome<Json> started = co_await outcomeOf(startEngine(location));
    if (!self)
        co_return;
    if (started.failure) {
        co_await connectFailed(started.failure, stopwatch, silent, inFlight);
        co_return;
    }
    // Overtaken by a tray action, sign-out, repair or quit: nothing runs.
    if (!m_services.engine->running()) {
        idle(home_texts::disconnected);
        co_return;
    }
    co_await connectSucceeded(location, std::move(*started.value), stopwatch);
}

// Gets the route config, then starts the engine with it, each under a limit of its own. The config
// is handed back because connectSucceeded() takes the health monitor's endpoint from it.
QCoro::Task<Json> HomePageState::startEngine(ServerEntry location)
{
    QPointer<HomePageState> self(this);
    const HomeTimings timings = m_services.timings;
    const QString limitText = home_texts::networkUnavailable.in(lang());
    Json config = co_await withTimeout(routeConnectionConfigFor(location), timings.routeConfigLimit, limitText);
    // The screen went away during the fetch, so the engine is not started on its behalf.
    if (!self)
        co_return config;
    logTagged(QStringLiteral("🔌 VPN connect config source: grpc"));
    HomeEngine *engine = m_services.engine;
    Outcome<void> started =
        co_await outcomeOf(withTimeout(engine->connect(config), timings.engineConnectLimit, limitText));
    // Running into the limit ends only the waiting; the engine may still be coming up. It is
    // therefore stopped by a task of its own, and the user hears of the failure without waiting
    // for that. Other failures need no stop, so they are swallowed here and travel on through
    // take() below.
    if (self && started.failure) {
        try {
            std::rethrow_exception(started.failure);
        } catch (const TimeoutException &) {
            spawnLogged(stopEngineAfterLimit(), QStringLiteral("Stopping the engine after the connect limit"));
        } catch (...) {
        }
    }
    started.take();
    co_return config;
}

QCoro::Task<> HomePageState::connectSucceeded(ServerEntry location, Json config, QElapsedTimer stopwatch)
{
    QPointer<HomePageState> self(this);
    co_await rememberLastSuccessfulServer(location);
    if (!self)
        co_return;
    // A config that yields no proxy endpoint connects all the same, only without a health monitor.
    if (const auto endpoint = proxyEndpointOf(config))
        startHealthMonitor(endpoint->host, endpoint->port);
    startTrafficStats();
    // Monitors are already running at this point, but the screen keeps "Connecting" for its
    // minimum time. If the engine took 300 ms of a minimum of 1000, about 700 remain.
    co_await waitAtLeast(stopwatch, m_services.timings.minimumConnecting);
    if (!self)
        co_return;
    setConnected(true);
    setConnecting(false);
    setDisconnecting(false);
    setStatusText(home_texts::connected);
    m_autoReconnect->resetAttempts();
    // Left to the next turn of the event loop, when connect() has returned and its in-flight flag
    // is down. Called directly, the re-apply would find the flag up, mark itself pending again and
    // then be dropped.
    if (std::exchange(m_reapplyPending, false))
        QTimer::singleShot(
            0, this, [this] { spawnLogged(reapplyRoutingSettings(), QStringLiteral("Applying routing settings")); });
}

// inFlight belongs to connect(), which stays suspended while it awaits this task, so the reference
// remains valid. Stopwatch and failure are copies.
QCoro::Task<> HomePageState::connectFailed(std::exception_ptr failure, QElapsedTimer stopwatch, bool silent,
                                           ConnectInFlight &inFlight)
{
    QPointer<HomePageState> self(this);
    logTagged(QStringLiteral("VPN connect failed"), failure);
    logError(QStringLiteral("⚠️ VPN connect failed: "), failure);
    co_await waitAtLeast(stopwatch, m_services.timings.minimumConnecting);
    if (!self)
        co_return;
    stopSessionTimer();
    stopTrafficStats();
    // A missing subscription is not shown as an error: the screen returns to "Disconnected", and a
    // user's own attempt goes on to the plans.
    if (isSubscriptionRequiredError(failure, lang())) {
        idle(home_texts::disconnected);
        if (!silent)
            co_await promptSubscription();
        co_return;
    }
    const QString text = connectErrorText(failure, lang());
    // Unless silent, the snack bar or the conflict dialog below says it.
    idle(text, !silent);
    // Until now the flag kept a down report from counting as a lost connection. From here it would
    // be in the way: the scheduler asks for it and turns a retry down while it is up.
    inFlight.release();
    if (silent) {
        const QString reason = QStringLiteral("auto-reconnect-failed");
        co_await scheduleAutoReconnect(reason);
    } else if (isVpnConflictError(failure)) {
        co_await m_services.seams.tapFeedback();
        if (self)
            co_await showVpnConflictDialog(stripBadStatePrefix(failure));
    } else {
        showSnack(text, true);
    }
}

QCoro::Task<> HomePageState::stopEngineAfterLimit()
{
    QPointer<HomePageState> self(this);
    // While this is set, onConnectionStatus() ignores reports, so neither a late success of the
    // abandoned start nor its stop changes the screen. The reset is queued in order to land behind
    // reports already waiting in the event loop.
    m_ignoreStatusUntilStop = true;
    HomeEngine *engine = m_services.engine;
    Outcome<void> stopped = co_await outcomeOf(engine->disconnect(false));
    // The stop's own status events are still queued: drop them too.
    if (self)
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->m_ignoreStatusUntilStop = false;
            },
            Qt::QueuedConnection);
    stopped.take();
}

// A user's connect without an authorized session refreshes it in full and may lead to the plans.
// In the other cases, silent ones included, a background refresh is enough, and a missing
// authorization simply ends the connect.
QCoro::Task<bool> HomePageState::ensureSession(bool silent)
{
    QPointer<HomePageState> self(this);
    HomeSession *session = m_services.session;
    if (!silent && session->status() != AuthGateStatus::authorized) {
        Outcome<void> refreshed;
        {
            // The refresh may itself report a missing subscription. With the flag up
            // onSessionChanged() does not open the plans; the switch below does that instead, so
            // they come up once. The inner block ends the guard before the switch runs.
            FlagGuard<HomePageState> running(this, &HomePageState::setSessionCheckRunning);
            refreshed = co_await outcomeOf(session->refreshSession());
        }
        refreshed.take();
        if (!self)
            co_return false;
        switch (session->status()) {
        case AuthGateStatus::unauthenticated: co_return false;
        case AuthGateStatus::noSubscription: co_await promptSubscription(); co_return false;
        default: co_return session->status() == AuthGateStatus::authorized;
        }
    }
    co_await session->refreshInBackground();
    // The status is read after the refresh, not before it, so an authorization lost in the
    // meantime stops the connect.
    co_return self && session->status() == AuthGateStatus::authorized;
}

QCoro::Task<Json> HomePageState::routeConnectionConfigFor(ServerEntry entry)
{
    // One request per location at a time: the latency probe and a connect share it.
    HomeRouteConfigs *configs = m_services.routeConfigs;
    // The backend names the route as the screen does when no label came with it.
    QString displayName = entry.displayLabel;
    if (displayName.isEmpty())
        displayName = serverDisplayName(entry, lang());
    const QString locale = m_services.seams.localeTag();
    // Everything the request needs is captured by value and the screen is left out, since a fetch
    // shared through the cache can outlast the caller that began it.
    std::function<QCoro::Task<Json>()> fetch = [configs, entry, displayName, locale] {
        return configs->generate(entry.city, entry.code, displayName, locale, entry.mode, entry.reliabilityTags);
    };
    co_return co_await m_routeConfigs->configFor(entry.id, std::move(fetch));
}

// Keeping this record is a side matter: a failed save is logged, and the connect goes on.
QCoro::Task<> HomePageState::rememberLastSuccessfulServer(ServerEntry entry)
{
    const DiagnosticServerCandidate candidate = diagnosticCandidateOf(entry, m_services.clock->now());
    Outcome<void> saved = co_await outcomeOf(m_services.settings->saveLastSuccessfulDiagnosticServer(candidate));
    if (saved.failure)
        logTagged(QStringLiteral("⚠️ Failed to persist last successful diagnostic server metadata: "),
                  saved.failure);
}

QCoro::Task<> HomePageState::disconnect()
{
    if (m_connecting)
        co_return;
    QPointer<HomePageState> self(this);
    // Must be set before the engine stops. The down report can arrive while the call below still
    // waits, and this flag is one of the things that keep it from starting a reconnect.
    m_userStopped = true;
    cancelAutoReconnect();
    QElapsedTimer stopwatch;
    stopwatch.start();
    // m_connecting serves as the busy mark here and locks out further taps; m_disconnecting tells
    // the display which way the change goes.
    setConnecting(true);
    setDisconnecting(true);
    setStatusText(home_texts::disconnecting);
    HomeEngine *engine = m_services.engine;
    const auto minimum = m_services.timings.minimumDisconnecting;
    Outcome<void> stopped = co_await outcomeOf(engine->disconnect(true));
    if (self)
        co_await waitAtLeast(stopwatch, minimum);
    // Asked a second time because the wait above may have outlived the screen too. The screen
    // comes to rest even if the stop failed.
    if (self) {
        stopSessionTimer();
        stopTrafficStats();
        idle(home_texts::disconnected);
    }
    // Passes a failed stop on to the caller only now that the display is settled, so an error
    // cannot leave it at "Disconnecting".
    stopped.take();
}

void HomePageState::startTrafficStats()
{
    // The wish is noted even when the screen is hidden; setShown() then starts the sampling once
    // the screen appears.
    m_trafficWanted = true;
    if (!m_shown)
        return;
    HomeEngine *engine = m_services.engine;
    // The interface is named only while the engine runs. Otherwise the monitor is started without
    // one.
    m_services.monitors->startTraffic(engine->running() ? std::optional<QString>(engine->interfaceName())
                                                        : std::nullopt);
}

// --- reactions ---

QCoro::Task<> HomePageState::loadAutoReconnectSetting()
{
    QPointer<HomePageState> self(this);
    const bool enabled = co_await m_services.settings->readAutoReconnect();
    if (self)
        setAutoReconnectEnabled(enabled);
}

void HomePageState::onAutoReconnectSettingChanged(bool value)
{
    setAutoReconnectEnabled(value);
    if (!value)
        cancelAutoReconnect();
}

bool HomePageState::isStopRequested() const { return m_userStopped || m_services.engine->stopRequested(); }

void HomePageState::cancelAutoReconnect() { m_autoReconnect->cancel(); }

void HomePageState::onConnectionStatus(bool up)
{
    if (m_ignoreStatusUntilStop)
        return;
    // A running connect shows its own "Connected" once its minimum phase is over.
    if (up && m_connectInFlight) {
        m_userStopped = false;
        m_autoReconnect->resetAttempts();
        startSessionTimer();
        return;
    }
    // The three values are read before the setters below change them; the decision about a
    // reconnect at the end needs the state from before this report.
    const bool wasConnected = m_connected;
    const bool wasConnecting = m_connecting || m_connectInFlight;
    const bool stopRequested = isStopRequested();
    setConnected(up);
    // During a connect or a stop the flags belong to the task that raised them. A down report in
    // the middle leaves them for connectFailed() or disconnect() to clear.
    if (!up && !wasConnecting) {
        setConnecting(false);
        setDisconnecting(false);
    }
    if (up)
        setDisconnecting(false);
    // A user stop keeps "Disconnecting..." for its minimum; it shows "Disconnected" at its end.
    if (up || !m_disconnecting)
        setStatusText(up ? home_texts::connected : home_texts::disconnected);
    if (up) {
        m_userStopped = false;
        m_autoReconnect->resetAttempts();
        startSessionTimer();
        startTrafficStats();
        return;
    }
    stopSessionTimer();
    stopTrafficStats();
    stopHealthMonitor();
    // Only a connection lost on its own is restored. A sudden drop gives true, false, false and
    // schedules; a user's stop has m_connecting and m_userStopped set, and a failed connect was
    // never connected, so neither does.
    if (wasConnected && !wasConnecting && !stopRequested)
        spawnLogged(scheduleAutoReconnect(QStringLiteral("status-disconnect")), QStringLiteral("Auto reconnect"));
}

void HomePageState::onStopRequested()
{
    m_userStopped = true;
    cancelAutoReconnect();
}

void HomePageState::onCoreCrashed()
{
    // With the flag taken down at once, a down report that follows finds no earlier connection and
    // does not schedule a second reconnect.
    setConnected(false);
    setConnecting(false);
    setDisconnecting(false);
    spawnLogged(scheduleAutoReconnect(QStringLiteral("xray-crash")), QStringLiteral("Auto reconnect"));
    m_notices->showCrashNotice();
}

void HomePageState::onSessionChanged()
{
    switch (m_services.session->status()) {
    case AuthGateStatus::unauthenticated:
        m_plansPromptShown = false;
        // Set before the engine stops, so the down report counts as wanted and no reconnect
        // follows.
        m_userStopped = true;
        // Route configs fetched before the sign-out are not used again after the next sign-in.
        m_routeConfigs->clear();
        cancelAutoReconnect();
        spawnLogged(m_services.engine->disconnect(true), QStringLiteral("Stopping the VPN at sign-out"));
        break;
    case AuthGateStatus::noSubscription:
        // The plans open by themselves once for each loss of subscription, and not over another
        // screen. The flag goes up before the sheet does, so a repeated report changes nothing; it
        // comes down when the sheet closes or the status moves on.
        if (m_services.ui->isTopRoute(RouteHandle()) && !m_plansPromptShown && !m_sessionCheckRunning) {
            m_plansPromptShown = true;
            spawnLogged(openPlansSheet(), QStringLiteral("Opening the plans"));
        }
        break;
    default: m_plansPromptShown = false; break;
    }
}

// The reason is taken by value because callers spawn this task and do not wait: a reference to
// their temporary would dangle after the first co_await. The setting is read afresh instead of
// trusting the field, which may not have been loaded yet.
QCoro::Task<> HomePageState::scheduleAutoReconnect(QString reason)
{
    QPointer<HomePageState> self(this);
    const bool enabled = co_await m_services.settings->readAutoReconnect();
    if (!self)
        co_return;
    setAutoReconnectEnabled(enabled);
    AutoReconnectCallbacks callbacks;
    // The scheduler asks these questions later, after its delays, so each one reads the live state
    // through the guarded pointer instead of a value from now.
    callbacks.isMounted = [self] { return !self.isNull(); };
    callbacks.isConnected = [self] { return self && self->m_connected; };
    callbacks.isConnecting = [self] { return self && (self->m_connecting || self->m_connectInFlight); };
    callbacks.hasSelectedLocation = [self] { return self && self->m_selectedLocation.has_value(); };
    // A screen that is gone counts as stopped by the user, while the other questions answer false,
    // so every answer speaks against another attempt.
    callbacks.wasStoppedByUser = [self] { return !self || self->isStopRequested(); };
    HomeSettings *settings = m_services.settings;
    callbacks.readAutoReconnect = [settings] { return settings->readAutoReconnect(); };
    callbacks.log = [](const QString &message) { logLine(QStringLiteral("🔄 ") + message); };
    callbacks.statusTextForDelay = [](std::chrono::milliseconds delay) {
        // The cast drops fractions: a delay of 2500 ms reads as 2 seconds.
        return home_texts::restoringIn.in(lang(), std::chrono::duration_cast<std::chrono::seconds>(delay).count());
    };
    callbacks.setStatusText = [self](const QString &text) {
        if (self)
            self->setStatusText(text);
    };
    // Silent, so a failed attempt reports back to the scheduler instead of opening dialogs.
    // Without a screen the scheduler gets a task that does nothing.
    callbacks.connectSilently = [self] { return self ? self->connect(true) : noOpAsync(); };
    AutoReconnectScheduler *scheduler = m_autoReconnect;
    co_await scheduler->schedule(enabled, reason, home_texts::couldNotRestore.in(lang()), std::move(callbacks));
}

void HomePageState::startSessionTimer()
{
    // Notes that a session is being timed, apart from whether the timer runs. A hidden screen
    // keeps only this note, and setShown() starts the timer from it.
    m_sessionTiming = true;
    m_sessionTimer.stop();
    if (m_shown)
        m_sessionTimer.start();
}

void HomePageState::stopTrafficStats()
{
    m_trafficWanted = false;
    m_services.monitors->stopTraffic();
}

void HomePageState::setShown(bool shown)
{
    if (!replaceIfChanged(m_shown, shown))
        return;
    // A tick while off screen would add nothing: no timer runs then. The
    // traffic sampler feeds only the speed meter, so it pauses as well.
    if (shown && m_sessionTiming)
        m_sessionTimer.start();
    else
        m_sessionTimer.stop();
    // Pausing stops the monitor directly. stopTrafficStats() would also clear m_trafficWanted, and
    // the meter would not come back when the screen is shown again.
    if (m_trafficWanted) {
        if (shown)
            startTrafficStats();
        else
            m_services.monitors->stopTraffic();
    }
    emit shownChanged();
}

void HomePageState::stopSessionTimer()
{
    m_sessionTiming = false;
    m_sessionTimer.stop();
    // The count goes back to zero here and not at the start, so a second up report during a
    // session restarts the timer but keeps the seconds.
    setIfChanged(this, m_sessionSeconds, 0, &HomePageState::sessionSecondsChanged);
}

void HomePageState::startHealthMonitor(const QString &host, int port)
{
    QPointer<HomePageState> self(this);
    // The monitor belongs to the process and not to this screen, so both callbacks go through the
    // guarded pointer and do nothing once the screen is gone.
    m_services.monitors->startHealth(
        host, port,
        [self] {
            if (self)
                spawnLogged(self->m_notices->showConnectionDropped(), QStringLiteral("Connection dropped notice"));
        },
        [self](bool unstable) {
            if (self)
                self->setConnectionUnstable(unstable);
        });
}

void HomePageState::stopHealthMonitor()
{
    m_services.monitors->stopHealth();
    // Cleared by hand, because a stopped monitor will not report the connection as steady again
    // and the warning would remain.
    setConnectionUnstable(false);
}

QCoro::Task<> HomePageState::showVpnConflictDialog(QString details)
{
    QPointer<HomePageState> self(this);
    const bool restore = co_await m_notices->askToRestoreAfterConflict(std::move(details));
    if (self && restore)
        co_await repairNetworkState();
}

QCoro::Task<> HomePageState::repairNetworkState()
{
    QPointer<HomePageState> self(this);
    // Raising the flag blocks connecting and disconnecting while the network is being restored.
    // Success and failure both end in idle(), which lowers it.
    setConnecting(true);
    setDisconnecting(false);
    setStatusText(home_texts::restoringNetwork, StatusKind::notice);
    HomeEngine *engine = m_services.engine;
    Outcome<void> repaired = co_await outcomeOf(engine->repairNetworkState());
    if (!self)
        co_return;
    idle(home_texts::disconnected);
    if (repaired.failure) {
        logTagged(QStringLiteral("Failed to repair desktop network state: "), repaired.failure);
        showSnack(home_texts::repairFailed.in(lang()), true);
    } else {
        showSnack(home_texts::networkRestored.in(lang()));
    }
}

QCoro::Task<> HomePageState::promptSubscription()
{
    if (m_plansPromptShown)
        co_return;
    QPointer<HomePageState> self(this);
    // Set before the tap feedback is awaited: a session report arriving during that wait would
    // otherwise open the plans as well.
    m_plansPromptShown = true;
    co_await m_services.seams.tapFeedback();
    if (self)
        co_await openPlansSheet();
}

QCoro::Task<> HomePageState::openPlansSheet()
{
    QPointer<HomePageState> self(this);
    Outcome<void> closed;
    if (m_services.billing) {
        closed = co_await outcomeOf(openBillingPlansSheet());
    } else {
        // The callable is copied into the task's own frame, so it stays alive while the sheet is
        // open even if the screen and its services go away.
        auto open = m_services.seams.billing.openPlansSheet;
        closed = co_await outcomeOf(open());
    }
    // Closed: the next prompt may open it again.
    if (self)
        m_plansPromptShown = false;
    // Comes after the flag is reset, so a sheet that failed to open does not block the next
    // prompt.
    closed.take();
}

void HomePageState::onDeepLink(const QString &link)
{
    // Case and surrounding blanks do not matter, but the rest must match in full: a link with a
    // query string added is ignored.
    const QString normalized = link.trimmed().toLower();
    if (normalized != QLatin1String("tavin://balance/topup") && normalized != QLatin1String("tavin://billing/topup"))
        return;
    openAccountScreen(true);
}

RouteHandle HomePageState::openAccountScreen(bool openTopUp)
{
    const QVariantMap flags{{QStringLiteral("openTopUp"), openTopUp}, {QStringLiteral("openAccountSecurity"), false}};
    return m_services.ui->open(ui_routes::account, flags);
}

QCoro::Task<> HomePageState::reapplyRoutingSettings()
{
    // During a connect, once it has ended connected; otherwise the next connect applies them.
    if (m_connectInFlight) {
        m_reapplyPending = true;
        co_return;
    }
    // Without a connection there is nothing to restart, as the next connect reads the settings
    // anyway. With m_connecting up, a stop or an earlier re-apply is already under way.
    if (!m_connected || m_connecting || !m_selectedLocation)
        co_return;
    QPointer<HomePageState> self(this);
    cancelAutoReconnect();
    // This is what keeps the stop below from looking like a lost connection: m_userStopped is not
    // set here, so without the flag the down report would schedule a reconnect of its own.
    setConnecting(true);
    setDisconnecting(false);
    setStatusText(home_texts::connecting);
    HomeEngine *engine = m_services.engine;
    Outcome<void> stopped =
        co_await outcomeOf(withTimeout(engine->disconnect(false), m_services.timings.reapplyStopLimit));
    // A stop that fails or runs into its limit is only logged, and the connect is still tried.
    if (stopped.failure)
        logTagged(QStringLiteral("Failed to stop VPN before applying routing settings"), stopped.failure);
    if (!self)
        co_return;
    stopSessionTimer();
    // Has to come before connect(), which returns at once while m_connecting is up. The connect is
    // silent, so if it fails the scheduler takes over instead of a dialog.
    idle(home_texts::disconnected);
    co_await connect(true);
}

void HomePageState::showSnack(const QString &text, bool tapFeedback) { m_notices->showSnack(text, tapFeedback); }

} // namespace tavin

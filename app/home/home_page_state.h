#pragma once

// The home screen's state: the connect cycle (every check before a connect,
// the engine calls with their limits, the minimum visible phases) and the
// reactions to the engine, the session and the settings. After every wait it
// first checks that it still exists and stops quietly when it does not: the
// gate destroys the main page while a session check runs.
//
// One in-flight flag (connectInFlight, held by a FlagGuard) spans a connect
// from its first check to every exit, so a second connect (a double tap, the
// reconnect timer) returns at once and counts as connecting for the scheduler.
// An engine connect that returns while the engine is not running was overtaken
// and ends in "Disconnected". A routing re-apply asked for during a connect
// runs once that connect ends connected (dropped otherwise).

#include "settings/live_text.h"
#include "home/home_services.h"
#include "home/route_config_cache.h"
#include "home/routing/routing_panel_state.h"

#include "core/async.h"

#include "connection/health/auto_reconnect_scheduler.h"
#include "ui/ui_host.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tavin {

class AccountSecurityController;
class HomeNotices;

class HomePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(bool disconnecting READ disconnecting NOTIFY disconnectingChanged)
    // A connect runs, from its first check to its end (not shown; it locks the routing panel).
    Q_PROPERTY(bool connectInFlight READ connectInFlight NOTIFY connectInFlightChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // The status text a screen reader is to hear where it shows: empty while
    // it only names the connection's state (the status line says that) or a
    // snack bar or dialog says it.
    Q_PROPERTY(QString statusNotice READ statusNotice NOTIFY statusTextChanged)
    Q_PROPERTY(int sessionSeconds READ sessionSeconds NOTIFY sessionSecondsChanged)
    // The screen is on screen (the page binds it): the session timer and the
    // traffic sampler run only then.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool connectionUnstable READ connectionUnstable NOTIFY connectionUnstableChanged)
    Q_PROPERTY(bool locationsLoading READ locationsLoading NOTIFY locationsLoadingChanged)
    Q_PROPERTY(bool autoReconnectEnabled READ autoReconnectEnabled NOTIFY autoReconnectEnabledChanged)
    Q_PROPERTY(QString selectedLocationName READ selectedLocationName NOTIFY selectedLocationChanged)
    // The Apps and websites panel, a child that lives as long as the screen.
    // Namespace-qualified, so that qmllint finds the type.
    Q_PROPERTY(tavin::RoutingPanelState *routing READ routingPanelObject CONSTANT)

public:
    // Starts at once: loads the locations and the auto-reconnect setting and
    // listens to the engine, the session and the settings.
    explicit HomePageState(HomeServices services, QObject *parent = nullptr);
    // From QML (the main page): over ScreenServices<HomeServices>.
    explicit HomePageState(QObject *parent = nullptr);
    ~HomePageState() override;

    bool connected() const { return m_connected; }
    bool connecting() const { return m_connecting; }
    bool disconnecting() const { return m_disconnecting; }
    bool connectInFlight() const { return m_connectInFlight; }
    QString statusText() const { return m_statusText.text(); }
    QString statusNotice() const;
    int sessionSeconds() const { return m_sessionSeconds; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // The session timer is running (tests).
    bool sessionTimerTicking() const { return m_sessionTimer.isActive(); }
    bool connectionUnstable() const { return m_connectionUnstable; }
    bool locationsLoading() const { return m_locationsLoading; }
    bool autoReconnectEnabled() const { return m_autoReconnectEnabled; }
    bool userStopped() const { return m_userStopped; }
    const QList<ServerEntry> &locations() const { return m_locations; }
    const std::optional<ServerEntry> &selectedLocation() const { return m_selectedLocation; }
    QString selectedLocationName() const;
    AutoReconnectScheduler &autoReconnect() { return *m_autoReconnect; }
    // Whether Telegram is linked, for the billing sheets; none without a process session.
    AccountSecurityController *accountSecurity() const { return m_accountSecurity; }

    Q_INVOKABLE void toggle();

    // Completes when the attempt has ended. Silent: an automatic attempt.
    QCoro::Task<> connect(bool silent = false);
    // Passes an engine failure on after the screen returned to idle.
    QCoro::Task<> disconnect();
    QCoro::Task<> toggleConnection();
    QCoro::Task<> loadLocations(bool showError = true);
    // A private copy of the location's configuration; fetched once per location.
    QCoro::Task<Json> routeConnectionConfigFor(ServerEntry entry);
    QCoro::Task<> repairNetworkState();
    // Restarts a running connection so that new routing settings apply; asked
    // for while a connect runs, it runs once that connect ends connected.
    QCoro::Task<> reapplyRoutingSettings();
    void onDeepLink(const QString &link);
    void showSnack(const QString &text, bool tapFeedback = false);

    // --- locations (home_page_locations.cpp) ---
    // Rows as QML shows them (see locationViewOf); the selection's, or empty.
    Q_PROPERTY(QVariantList locationViews READ locationViews NOTIFY locationsChanged)
    Q_PROPERTY(QVariantMap selectedLocationView READ selectedLocationView NOTIFY selectedLocationChanged)
    Q_PROPERTY(bool locationPickerOpen READ locationPickerOpen NOTIFY locationPickerOpenChanged)
    // The empty card: its Reload at work, and why the last load gave nothing (empty: it did not fail).
    Q_PROPERTY(bool locationsReloading READ locationsReloading NOTIFY locationsReloadingChanged)
    Q_PROPERTY(QString locationsLoadError READ locationsLoadError NOTIFY locationsLoadErrorChanged)

public:
    QVariantList locationViews() const;
    QVariantMap selectedLocationView() const;
    bool locationPickerOpen() const { return m_locationPickerOpen; }
    bool locationsReloading() const { return m_locationsReloading; }
    QString locationsLoadError() const;
    // The empty card's reload button: a failure shows its snack bar and the card's line.
    Q_INVOKABLE void reloadLocations();
    QCoro::Task<> reloadLocationsShown();
    // The location card: opens the picker unless connected.
    Q_INVOKABLE void chooseLocation();
    // The picker sheet; completes when it has closed (a pick selects and measures).
    QCoro::Task<> openLocationPicker();
    // Probes every entry's own endpoint; applies only while the list of
    // `listGeneration` is the one shown.
    QCoro::Task<> measureAllLatencies(QList<ServerEntry> entries, quint64 listGeneration);
    // Probes the selected entry's route endpoint; only the newest measurement writes.
    QCoro::Task<> measureSelectedLatency();
    void setLocationLatency(qint64 id, std::optional<int> latency);
    // The Disconnect button.
    Q_INVOKABLE void requestDisconnect();
    // The title row's buttons: the settings page, the account page (no sheet on arrival).
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openAccount();

Q_SIGNALS:
    void locationsChanged();
    void locationPickerOpenChanged();
    void locationsReloadingChanged();
    void locationsLoadErrorChanged();

private:
    void setSelectedLocation(const std::optional<ServerEntry> &entry);
    void setLocationPickerOpen(bool v);
    // The load whose list is shown (0: none yet).
    quint64 m_shownLocationsGeneration = 0;
    quint64 m_latencyGeneration = 0;
    bool m_locationPickerOpen = false;
    bool m_locationsReloading = false;
    bool m_locationsLoadFailed = false;
    void setLocationsReloading(bool v);
    void setLocationsLoadFailed(bool v);
    // --- end of locations ---

public:
    // Routing edits are refused while connected, connecting or a connect runs.
    bool routingLocked() const { return m_connected || m_connecting || m_connectInFlight; }
    RoutingPanelState &routingPanel() const { return *m_routingPanel; }
    RoutingPanelState *routingPanelObject() const { return m_routingPanel; }

signals:
    void connectedChanged();
    void connectingChanged();
    void disconnectingChanged();
    void connectInFlightChanged();
    void statusTextChanged();
    void sessionSecondsChanged();
    void shownChanged();
    void connectionUnstableChanged();
    void locationsLoadingChanged();
    void autoReconnectEnabledChanged();
    void selectedLocationChanged();

private:
    // The connect's steps, in order; a check that returns false has ended the
    // attempt and shown why.
    class ConnectInFlight;
    // The version policy allows connecting and the session is authorized.
    QCoro::Task<bool> checkConnectAllowed(bool silent);
    // A location is selected and has traffic left (else the account screen, unless silent).
    QCoro::Task<bool> checkSelectedLocation(bool silent);
    // No other VPN holds the network (else the conflict dialog, or a reconnect when silent).
    QCoro::Task<bool> checkNoVpnConflict(bool silent, ConnectInFlight &inFlight);
    // "Connecting..." while the helper's permission is asked for.
    QCoro::Task<bool> checkHelperPermission(bool silent);
    // The engine start and its end: connected, overtaken or failed.
    QCoro::Task<> startConnection(bool silent, ConnectInFlight &inFlight);
    // The route configuration and the engine connect, each within its limit.
    QCoro::Task<Json> startEngine(ServerEntry location);
    QCoro::Task<> connectSucceeded(ServerEntry location, Json config, QElapsedTimer stopwatch);
    QCoro::Task<> connectFailed(std::exception_ptr failure, QElapsedTimer stopwatch, bool silent,
                                ConnectInFlight &inFlight);

    QCoro::Task<bool> ensureSession(bool silent);
    // The plans sheet as a prompt: at most one at a time, until it has closed.
    QCoro::Task<> promptSubscription();
    QCoro::Task<> openPlansSheet();

public:
    // --- billing (home_page_billing.cpp): the plans sheet and the payment for a plan ---
    // The plans sheet over HomeBilling; completes when it has closed.
    QCoro::Task<> openBillingPlansSheet();
    // The version gate, then the payment sheet, then the refresh after it.
    QCoro::Task<> openPaymentForPlan(SubscriptionPlan plan);
    QCoro::Task<bool> payPlanFromBalance(SubscriptionPlan plan);
    // True when granted or issued before.
    QCoro::Task<bool> claimChannelReward();
    // Closes the plans sheet, then the account page at account security.
    QCoro::Task<> openTelegramLinkForChannelReward();
    QCoro::Task<> showTelegramRequiredNotice();
    bool isTelegramLinked();
    // Never fails.
    QCoro::Task<> refreshPaymentData();
    QCoro::Task<> refreshAfterPayment();

private:
    // Closes the open plans sheet's own route (empty while none is open).
    std::function<void()> m_closePlansSheet;
    // The account screen ("account"), at the top-up or not.
    RouteHandle openAccountScreen(bool openTopUp);
    QCoro::Task<> rememberLastSuccessfulServer(ServerEntry entry);
    QCoro::Task<> loadAutoReconnectSetting();
    QCoro::Task<> scheduleAutoReconnect(QString reason);
    // The conflict dialog, then the repair when the user asks for it.
    QCoro::Task<> showVpnConflictDialog(QString details);
    QCoro::Task<> stopEngineAfterLimit();
    void cancelAutoReconnect();
    void startTrafficStats();
    void stopTrafficStats();
    // The routing panel over the routing services, locked by the connect cycle.
    void startRoutingPanel();
    void startSessionTimer();
    void stopSessionTimer();
    void startHealthMonitor(const QString &host, int port);
    void stopHealthMonitor();
    void onConnectionStatus(bool up);
    void onStopRequested();
    void onCoreCrashed();
    void onSessionChanged();
    void onAutoReconnectSettingChanged(bool value);
    bool isStopRequested() const;
    // `told`: a snack bar or dialog says the status text.
    void idle(const QString &status, bool told = false);
    void idle(const Tr4 &status);

    void setConnected(bool v);
    void setConnecting(bool v);
    void setDisconnecting(bool v);
    void setConnectInFlight(bool v);
    void setSessionCheckRunning(bool v);
    // What the status text is: the connection's state (the status line says
    // it), a notice of the screen's own, or a text a snack bar or dialog says.
    enum class StatusKind { state, notice, told };
    // A notice, or told (`told`).
    void setStatusText(const QString &v, bool told = false);
    // A row: it reads in the language of the moment.
    void setStatusText(const Tr4 &row, StatusKind kind = StatusKind::state);
    void setConnectionUnstable(bool v);
    void setLocationsLoading(bool v);
    void setAutoReconnectEnabled(bool v);

    RoutingPanelState *m_routingPanel = nullptr;

    HomeServices m_services;
    // The process's (services.routeConfigCache) or the screen's own.
    RouteConfigCache *m_routeConfigs;
    AutoReconnectScheduler *m_autoReconnect;
    // Snack bars and dialogs.
    HomeNotices *m_notices;
    QTimer m_sessionTimer;
    // Between startSessionTimer and stopSessionTimer; the timer itself runs only while shown.
    bool m_sessionTiming = false;
    bool m_shown = true;
    // Between startTrafficStats and stopTrafficStats; the sampler runs only while shown.
    bool m_trafficWanted = false;

    bool m_connected = false;
    bool m_connecting = false;
    bool m_disconnecting = false;
    LiveText m_statusText;
    StatusKind m_statusKind = StatusKind::state;
    bool m_userStopped = false;
    int m_sessionSeconds = 0;
    bool m_connectionUnstable = false;
    bool m_autoReconnectEnabled = false;
    bool m_connectInFlight = false;
    // The engine stop after the connect limit has not completed: a late
    // start's status events are no news.
    bool m_ignoreStatusUntilStop = false;
    // A routing re-apply was asked for while a connect ran.
    bool m_reapplyPending = false;

    QList<ServerEntry> m_locations;
    std::optional<ServerEntry> m_selectedLocation;
    bool m_locationsLoading = true;
    quint64 m_locationsGeneration = 0;

    bool m_plansPromptShown = false;
    bool m_sessionCheckRunning = false;
    AccountSecurityController *m_accountSecurity = nullptr;
};

} // namespace tavin

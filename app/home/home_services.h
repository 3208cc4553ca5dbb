#pragma once

// What the home screen's state uses, handed in as one struct of small
// interfaces so the state is tested headless with fakes. The process's real
// services sit behind adapters (home_service_adapters.h).

#include "connection/catalog/server_entry.h"
#include "connection/health/measure_tcp_connect.h"
#include "connection/health/reconnect_timer.h"
#include "connection/helper_bridge/linux_helper_permission.h"
#include "core/clock.h"
#include "core/json_readers.h"
#include "settings/diagnostic_server_candidate.h"
#include "accounts/session/session_enums.h"
#include "home/home_billing_hooks.h"
#include "home/routing/app_selection_screen_state.h"
#include "home/routing/routing_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace tavin {

class AppIconCache;
class RouteConfigCache;
class SessionController;
class UiHost;

// The connection engine as the home screen drives it.
class HomeEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool running() const = 0;
    virtual QString interfaceName() const = 0;
    virtual bool stopRequested() const = 0;
    virtual QCoro::Task<> checkNetworkConflicts() = 0;
    virtual QCoro::Task<HelperPermissionResult> ensureHelperPermission(bool allowPrompt) = 0;
    // Completes without error when overtaken by a later engine request.
    virtual QCoro::Task<> connect(Json config) = 0;
    virtual QCoro::Task<> disconnect(bool userInitiated) = 0;
    virtual QCoro::Task<> repairNetworkState() = 0;

signals:
    void statusChanged(bool running);
    void stopRequestedSignal();
    void coreCrashed();
};

// The backend's route configuration of one location.
class HomeRouteConfigs {
public:
    virtual ~HomeRouteConfigs() = default;
    virtual QCoro::Task<Json> generate(QString city, QString countryCode, QString displayName, QString locale,
                                       QString mode, QStringList preferredReliabilityTags) = 0;
};

// The location list.
class HomeServers {
public:
    virtual ~HomeServers() = default;
    virtual QCoro::Task<QList<ServerEntry>> loadLocations() = 0;
    // One TCP connect to a location's endpoint (never fails: unreachable instead).
    virtual QCoro::Task<TcpConnectResult> measureLatency(QString host, int port)
    {
        return measureTcpConnect(std::move(host), port);
    }
};

class HomeSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual AuthGateStatus status() const = 0;
    virtual QCoro::Task<> refreshSession() = 0;
    virtual QCoro::Task<> refreshInBackground() = 0;
    // The process's session, for the account security state; none in tests.
    virtual const SessionController *controller() const { return nullptr; }

signals:
    void statusChanged();
    // The subscription's terms changed (route configurations fetched under the old ones are stale).
    void subscriptionChanged();
    // An incoming link (notifications, URL handlers); nothing sends one on this platform.
    void deepLink(const QString &link);
};

class HomeSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool autoReconnect() const = 0;
    virtual QCoro::Task<bool> readAutoReconnect() = 0;
    virtual QCoro::Task<> saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate candidate) = 0;

signals:
    void autoReconnectChanged(bool value);
};

// The health monitor and the traffic sampler.
class HomeMonitors {
public:
    virtual ~HomeMonitors() = default;
    // `onUnstable` runs once each time the probes turn unstable; `onUnstableChanged` on every change.
    virtual void startHealth(const QString &host, int port, std::function<void()> onUnstable,
                             std::function<void(bool)> onUnstableChanged) = 0;
    // Stops probing and drops both callbacks.
    virtual void stopHealth() = 0;
    // None: the sampler publishes a not-running sample.
    virtual void startTraffic(std::optional<QString> interfaceName) = 0;
    virtual void stopTraffic() = 0;
};

// Hooks filled by neighbouring screens; each default completes at once.
struct HomeSeams {
    std::function<QCoro::Task<>()> tapFeedback;
    // The plans sheet and the start refresh, filled by the composition root
    // once the billing screens exist (the feature checks go through the
    // process-wide version policy, backend/client_version_policy.h).
    HomeBillingHooks billing = HomeBillingHooks::defaults();
    // The UI's current language tag ("en", "ru", ...).
    std::function<QString()> localeTag;

    static HomeSeams defaults();
};

struct HomeTimings {
    std::chrono::milliseconds routeConfigLimit{25000};
    std::chrono::milliseconds engineConnectLimit{45000};
    std::chrono::milliseconds minimumConnecting{450};
    std::chrono::milliseconds minimumDisconnecting{900};
    std::chrono::milliseconds reapplyStopLimit{12000};
    std::chrono::milliseconds crashNoticeDuration{6000};
    std::chrono::milliseconds repeatWindow{20000};
    std::chrono::milliseconds unstableDialogWindow{600000};
    std::chrono::milliseconds sessionTick{1000};
    // The selected location's configuration and probe.
    std::chrono::milliseconds selectedLatencyLimit{6000};
    // The empty card's Reload shows that it works at least this long.
    std::chrono::milliseconds minimumReload{600};
};

// QML makes the home's states with their default constructors, which take
// these from ScreenServices<HomeServices> (core/screen_services.h): the
// frame provides HomeServices::process over the window's host.
struct HomeServices {
    HomeEngine *engine = nullptr;
    HomeRouteConfigs *routeConfigs = nullptr;
    HomeServers *servers = nullptr;
    HomeSession *session = nullptr;
    HomeSettings *settings = nullptr;
    HomeMonitors *monitors = nullptr;
    UiHost *ui = nullptr;
    HomeSeams seams = HomeSeams::defaults();
    HomeTimings timings;
    const Clock *clock = &Clock::system();
    // The reconnect scheduler's timers.
    ReconnectTimerFactory reconnectTimers = &ReconnectTimer::schedule;
    // Routing: the stored lists and the installed applications (none: not loaded).
    HomeRoutingSettings *routingSettings = nullptr;
    HomeAppCatalog *apps = nullptr;
    AppSelectionTimings appSelectionTimings;
    // The icons the window's "appicon" provider draws (none: the home keeps
    // its own, which no provider reads).
    AppIconCache *appIcons = nullptr;
    // The route configurations, kept across rebuilt home screens until sign-out
    // (none: the home keeps its own for its life).
    RouteConfigCache *routeConfigCache = nullptr;
    // The plans and payment sheets' side of the session (none: the plans
    // prompt goes to seams.billing.openPlansSheet).
    HomeBilling *billing = nullptr;

    // The process's services (home_service_adapters.h), with the window's
    // host and the icon cache the window's "appicon" provider reads.
    static HomeServices process(UiHost *ui, AppIconCache *appIcons);
};

} // namespace tavin

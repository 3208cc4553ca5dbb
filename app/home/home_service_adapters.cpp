/*
 * Stands between the home screen's small interfaces and the process-wide services. Calls go down
 * through a borrowed service, or through its instance() for the monitors, and nearly all are
 * passed on unchanged; the location list is converted on the way. Events come back up as the
 * interfaces' own signals, except the health callbacks, which are plain functions.
 * HomeServices::process builds one set of adapters on its first call and fills a struct with raw
 * pointers to them, so home screens made one after another share the same adapters and the same
 * route cache.
 */
#include "home/home_service_adapters.h"

#include "accounts/session/device_registration_service.h"
#include "accounts/session/session_controller.h"
#include "billing/payments/payment_controller.h"
#include "connection/catalog/route_connection_config.h"
#include "connection/catalog/server_service.h"
#include "connection/health/connection_health_monitor.h"
#include "connection/health/traffic_statistics_service.h"
#include "connection/service/linux_vpn_service.h"
#include "core/changed_value.h"
#include "settings/settings_store.h"
#include "ui/ui_host.h"
#include "home/route_config_cache.h"
#include "home/routing/routing_service_adapters.h"

namespace tavin {

namespace {

// Keeps no state of its own: each question about the engine is put to the service at that moment,
// so nothing here can fall out of step with it. The service is borrowed and has to outlive the
// adapter.
class VpnServiceEngine : public HomeEngine {
public:
    explicit VpnServiceEngine(LinuxVpnService &vpn) : m_vpn(vpn)
    {
        // Signal to signal: the adapter re-emits with the same arguments. With `this` as receiver,
        // Qt drops the connections when the adapter is destroyed.
        QObject::connect(&vpn, &LinuxVpnService::statusStream, this, &HomeEngine::statusChanged);
        QObject::connect(&vpn, &LinuxVpnService::stopRequestStream, this, &HomeEngine::stopRequestedSignal);
        QObject::connect(&vpn, &LinuxVpnService::coreCrashStream, this, &HomeEngine::coreCrashed);
    }
    bool running() const override { return m_vpn.running(); }
    QString interfaceName() const override { return m_vpn.interfaceName(); }
    bool stopRequested() const override { return m_vpn.stopRequested(); }
    QCoro::Task<> checkNetworkConflicts() override { return m_vpn.checkNetworkConflicts(); }
    QCoro::Task<HelperPermissionResult> ensureHelperPermission(bool allowPrompt) override
    {
        return m_vpn.ensureHelperPermission(allowPrompt);
    }
    QCoro::Task<> connect(Json config) override { return m_vpn.connect(std::move(config)); }
    QCoro::Task<> disconnect(bool userInitiated) override { return m_vpn.disconnect(userInitiated); }
    QCoro::Task<> repairNetworkState() override { return m_vpn.repairNetworkState(); }

private:
    LinuxVpnService &m_vpn;
};

class BackendRouteConfigs : public HomeRouteConfigs {
public:
    explicit BackendRouteConfigs(RouteConnectionConfigService &routes) : m_routes(routes) {}
    // Hands back the service's own task instead of awaiting it, so no second coroutine frame is
    // made here. The strings arrive by value and are moved on.
    QCoro::Task<Json> generate(QString city, QString countryCode, QString displayName, QString locale, QString mode,
                               QStringList tags) override
    {
        return m_routes.generateRouteConnectionConfig(std::move(city), std::move(countryCode), std::move(displayName),
                                                      std::move(locale), std::move(mode), std::move(tags));
    }

private:
    RouteConnectionConfigService &m_routes;
};

class CatalogServers : public HomeServers {
public:
    explicit CatalogServers(ServerService &servers) : m_servers(servers) {}
    // A coroutine, unlike the neighbouring adapters, because the result has to be converted after
    // the wait. Past the co_await it touches only the local list and not the adapter. Order and
    // duplicates are kept, and an empty list gives an empty result.
    QCoro::Task<QList<ServerEntry>> loadLocations() override
    {
        const QList<Json> maps = co_await m_servers.loadServersOrFallback();
        QList<ServerEntry> entries;
        for (const Json &map : maps)
            entries << ServerEntry::fromJson(map);
        co_return entries;
    }

private:
    ServerService &m_servers;
};

// What the account's subscription is, as the last session check reported it:
// a purchase, renewal, bonus claim, plan or 5G package change gives other
// terms; the traffic used of a package does not.
struct SubscriptionTerms {
    // None differs from any set id, so gaining or losing a subscription counts as a change.
    std::optional<QString> subscriptionId;
    std::optional<qint64> expiresAt;
    QString planId;
    QString planMode;
    // The 5G traffic: the plan's included bytes and all bytes granted (packages, top-ups).
    qint64 includedTrafficBytes = 0;
    qint64 totalTrafficBytes = 0;

    // Compares every field, so a field added above also becomes a reason for subscriptionChanged.
    // Keep out values that move during normal use.
    bool operator==(const SubscriptionTerms &) const = default;
};

// Takes a fresh snapshot of the controller's current values; the change check below compares two
// of these.
SubscriptionTerms subscriptionTermsOf(const SessionController &session)
{
    SubscriptionTerms terms;
    terms.subscriptionId = session.subscriptionId();
    terms.expiresAt = session.subscriptionExpiresAt();
    // With no profile the plan id and mode stay empty, so a profile arriving with a plan changes
    // the terms.
    if (const auto &profile = session.profile()) {
        terms.planId = QString::fromStdString(profile->plan_id());
        terms.planMode = QString::fromStdString(profile->plan_mode());
    }
    // Only granted amounts are copied. A top-up that lifts the total from 1000 to 1500 bytes
    // changes the terms; usage going from 200 to 300 of the same 1000 does not.
    terms.includedTrafficBytes = session.trafficQuota().includedTrafficBytes;
    terms.totalTrafficBytes = session.trafficQuota().totalBytes;
    return terms;
}

class ControllerSession : public HomeSession {
public:
    // The first snapshot is taken here, so the first signal is compared with the state at
    // construction and not with empty terms.
    explicit ControllerSession(SessionController &session) : m_session(session), m_terms(subscriptionTermsOf(session))
    {
        QObject::connect(&session, &SessionController::statusChanged, this, &HomeSession::statusChanged);
        QObject::connect(&DeviceRegistrationService::instance(), &DeviceRegistrationService::deepLinks, this,
                         &HomeSession::deepLink);
        // One session check may touch several of these values, so each signal leads to the same
        // comparison of the whole terms. The braced list needs one common pointer type: a signal
        // with another signature has to be connected separately.
        for (auto changed :
             {&SessionController::subscriptionIdChanged, &SessionController::subscriptionExpiresAtChanged,
              &SessionController::profileChanged, &SessionController::trafficQuotaChanged})
            QObject::connect(&session, changed, this, [this] {
                // The controller's signals say only that something moved; subscriptionChanged goes
                // out only when the terms differ from the stored ones. If expiry moves from 100 to
                // 200 and a profile signal follows with the same plan, only the first one emits.
                if (replaceIfChanged(m_terms, subscriptionTermsOf(m_session)))
                    emit subscriptionChanged();
            });
    }
    const SessionController *controller() const override { return &m_session; }
    AuthGateStatus status() const override { return m_session.status(); }
    QCoro::Task<> refreshSession() override { return m_session.refreshSession(); }
    QCoro::Task<> refreshInBackground() override { return m_session.refreshInBackground(); }

private:
    SessionController &m_session;
    SubscriptionTerms m_terms;
};

class StoreSettings : public HomeSettings {
public:
    explicit StoreSettings(SettingsStore &store) : m_store(store)
    {
        QObject::connect(&store, &SettingsStore::autoReconnectChanged, this, &HomeSettings::autoReconnectChanged);
    }
    bool autoReconnect() const override { return m_store.autoReconnect(); }
    QCoro::Task<bool> readAutoReconnect() override { return m_store.readAutoReconnect(); }
    QCoro::Task<> saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate candidate) override
    {
        return m_store.saveLastSuccessfulDiagnosticServer(std::move(candidate));
    }

private:
    SettingsStore &m_store;
};

// Reaches the two process-wide services at each call and keeps only the handle of the health
// connection.
class ProcessMonitors : public HomeMonitors {
public:
    void startHealth(const QString &host, int port, std::function<void()> onUnstable,
                     std::function<void(bool)> onUnstableChanged) override
    {
        auto &monitor = ConnectionHealthMonitor::instance();
        // Both callbacks are in place before start(), so a change reported as early as that call
        // is not lost. The monitor has a single onUnstable slot, and a new start replaces the
        // former callback.
        monitor.onUnstable = std::move(onUnstable);
        // Without this, a second start with no stop between would leave the former callback
        // connected beside the new one. On the first start the handle is empty and the call does
        // nothing.
        QObject::disconnect(m_unstableConnection);
        // Connected without a receiver object, so the adapter's end would not undo it; the stored
        // handle is what takes it off again.
        m_unstableConnection =
            QObject::connect(&monitor, &ConnectionHealthMonitor::unstableChanged, std::move(onUnstableChanged));
        monitor.start(host, port);
    }
    void stopHealth() override
    {
        auto &monitor = ConnectionHealthMonitor::instance();
        // Stops first and detaches afterwards, so a change signalled from within stop() still
        // reaches the callback.
        monitor.stop();
        monitor.onUnstable = nullptr;
        QObject::disconnect(m_unstableConnection);
    }
    void startTraffic(std::optional<QString> interfaceName) override
    {
        TrafficStatisticsService::instance().start(interfaceName);
    }
    void stopTraffic() override { TrafficStatisticsService::instance().stop(); }

private:
    QMetaObject::Connection m_unstableConnection;
};

} // namespace

// In this and the following factories the returned pointer owns the adapter alone; the service
// passed in stays with its owner.
std::unique_ptr<HomeEngine> homeEngineOver(LinuxVpnService &vpn) { return std::make_unique<VpnServiceEngine>(vpn); }

std::unique_ptr<HomeRouteConfigs> homeRouteConfigsOver(RouteConnectionConfigService &routes)
{
    return std::make_unique<BackendRouteConfigs>(routes);
}

std::unique_ptr<HomeServers> homeServersOver(ServerService &servers)
{
    return std::make_unique<CatalogServers>(servers);
}

std::unique_ptr<HomeSession> homeSessionOver(SessionController &session)
{
    return std::make_unique<ControllerSession>(session);
}

std::unique_ptr<HomeSettings> homeSettingsOver(SettingsStore &store) { return std::make_unique<StoreSettings>(store); }

std::unique_ptr<HomeMonitors> processHomeMonitors() { return std::make_unique<ProcessMonitors>(); }

// The adapters are made once, while the struct is filled anew at each call: `ui` and `appIcons`
// belong to the calling window and are not kept. Timings, clock and reconnect timers stay at the
// struct's defaults.
HomeServices HomeServices::process(UiHost *ui, AppIconCache *appIcons)
{
    // One set for the process; each home screen borrows it.
    static const auto engine = homeEngineOver(LinuxVpnService::instance());
    static const auto routeConfigs = homeRouteConfigsOver(RouteConnectionConfigService::instance());
    static const auto servers = homeServersOver(ServerService::instance());
    static const auto session = homeSessionOver(SessionController::instance());
    static const auto settings = homeSettingsOver(SettingsStore::instance());
    static const auto monitors = processHomeMonitors();
    // Holds the session adapter's pointer, so it has to come after `session`. Statics are
    // destroyed in reverse order, which takes the cache down first.
    static RouteConfigCache routeConfigCache(session.get());
    HomeServices services;
    services.engine = engine.get();
    services.routeConfigs = routeConfigs.get();
    services.servers = servers.get();
    services.session = session.get();
    services.settings = settings.get();
    services.monitors = monitors.get();
    services.routeConfigCache = &routeConfigCache;
    services.ui = ui;
    services.appIcons = appIcons;
    static StoreRoutingSettings routingSettings(SettingsStore::instance());
    static DiscoveryAppCatalog apps;
    services.routingSettings = &routingSettings;
    services.apps = &apps;
    static const auto billing = homeBillingOver(SessionController::instance(), PaymentController::instance());
    services.billing = billing.get();
    HomeBilling *shared = billing.get();
    // Replaces this one billing hook; the others keep their defaults. The lambda holds a plain
    // pointer, which stays valid because `billing` is static.
    services.seams.billing.refreshOnStart = [shared] { return refreshBillingOnStart(*shared); };
    return services;
}

} // namespace tavin

#pragma once

// The home state's neighbours as far as the routing screens care: an engine
// that is up or down, one location, a session check that can be held.

#include "home/home_page_state.h"
#include "home/routing/routing_services.h"

#include "settings/screen_hooks.h"

namespace tavin::test {

// The engine as far as routing cares: up or down, and a connect that can be held.
class StubEngine : public HomeEngine {
public:
    bool running() const override { return up; }
    QString interfaceName() const override { return QStringLiteral("tavin0"); }
    bool stopRequested() const override { return false; }
    QCoro::Task<> checkNetworkConflicts() override { co_return; }
    QCoro::Task<HelperPermissionResult> ensureHelperPermission(bool) override { co_return HelperPermissionResult{true, {}}; }
    QCoro::Task<> connect(Json) override
    {
        if (!failure.isEmpty())
            throw StateError(failure);
        up = true;
        co_return;
    }
    QCoro::Task<> disconnect(bool) override
    {
        up = false;
        co_return;
    }
    QCoro::Task<> repairNetworkState() override { co_return; }
    bool up = false;
    // Non-empty: every connect fails with this state error.
    QString failure;
};

class StubRouteConfigs : public HomeRouteConfigs {
public:
    QCoro::Task<Json> generate(QString, QString, QString, QString, QString, QStringList) override
    {
        co_return Json::object();
    }
};

class StubServers : public HomeServers {
public:
    QCoro::Task<QList<ServerEntry>> loadLocations() override
    {
        ServerEntry entry;
        entry.id = 7;
        entry.name = QStringLiteral("Frankfurt");
        entry.code = QStringLiteral("de");
        co_return QList<ServerEntry>{entry};
    }
};

// A background session check that the test can hold: a connect then stays in flight.
class StubSession : public HomeSession {
public:
    AuthGateStatus status() const override { return AuthGateStatus::authorized; }
    QCoro::Task<> refreshSession() override { co_return; }
    QCoro::Task<> refreshInBackground() override
    {
        if (hold) {
            auto h = hold;
            co_await h->wait();
        }
    }
    std::shared_ptr<SharedResult<>> hold;
};

class StubSettings : public HomeSettings {
public:
    bool autoReconnect() const override { return false; }
    QCoro::Task<bool> readAutoReconnect() override { co_return false; }
    QCoro::Task<> saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate) override { co_return; }
};

class StubMonitors : public HomeMonitors {
public:
    void startHealth(const QString &, int, std::function<void()>, std::function<void(bool)>) override {}
    void stopHealth() override {}
    void startTraffic(std::optional<QString>) override {}
    void stopTraffic() override {}
};

struct RoutingHomeStubs {
    StubEngine engine;
    StubRouteConfigs routeConfigs;
    StubServers servers;
    StubSession session;
    StubSettings settings;
    StubMonitors monitors;

    HomeServices services(UiHost &ui, HomeRoutingSettings &routing, HomeAppCatalog &apps)
    {
        HomeServices s;
        s.engine = &engine;
        s.routeConfigs = &routeConfigs;
        s.servers = &servers;
        s.session = &session;
        s.settings = &settings;
        s.monitors = &monitors;
        s.ui = &ui;
        s.routingSettings = &routing;
        s.apps = &apps;
        s.seams.tapFeedback = [] { return noOpAsync(); };
        return s;
    }
};

} // namespace tavin::test

#pragma once

// The home screen's real peers for the peer tests and the benchmark window:
// the desktop VPN service with the fake helper as a real child process, the
// route configuration and the server list from the local TLS test backend
// (a fixed share link; the given countries, connectable) or a backend
// running elsewhere with the same answers, the settings store
// of the process's XDG home, the process's monitors, a signed-in session.

#include "home/home_service_adapters.h"

#include "common/session_test_support.h"
#include "backend/xray_connection_service.h"
#include "connection/catalog/route_connection_config.h"
#include "connection/catalog/server_service.h"
#include "connection/fake_helper_environment.h"
#include "settings/settings_store.h"

#include <initializer_list>
#include <memory>
#include <optional>

namespace tavin::test {

inline const std::string kRouteConfigPath = "/XrayManager/GenerateRouteConnectionConfig";
inline const std::string kServerListPath = "/XrayServer/GetServersList";

class SignedInSession : public HomeSession {
public:
    AuthGateStatus status() const override { return current; }
    void signOut()
    {
        current = AuthGateStatus::unauthenticated;
        emit statusChanged();
    }
    AuthGateStatus current = AuthGateStatus::authorized;
    QCoro::Task<> refreshSession() override { co_return; }
    QCoro::Task<> refreshInBackground() override { co_return; }
};

struct HomePeerSet {
    explicit HomePeerSet(std::initializer_list<const char *> countries = {"de"},
                         std::optional<BackendEndpoint> external = std::nullopt)
        : backend(external ? nullptr : std::make_unique<TestBackendServer>()),
          api(external ? *external : backend->endpoint(), signedInStore())
    {
        helper.setScript(QStringLiteral("out:READY;wait"));
        if (!backend)
            return;
        GenerateRouteConnectionConfigResponse route;
        route.set_success(true);
        route.set_proxy_uri("vless://5ec7e7aa-1111-4222-8333-444455556666@127.0.0.1:8443"
                            "?security=reality&sni=s.example&pbk=key&sid=ab");
        backend->setFallback(kRouteConfigPath, ScriptedAnswer::reply(route));
        GetServersListResponse list;
        for (const char *code : countries) {
            auto *option = list.add_routes();
            option->set_country_code(code);
            option->set_route_id(std::string("route-") + code);
            option->set_city("City");
            option->set_connectable(true);
        }
        backend->setFallback(kServerListPath, ScriptedAnswer::reply(list));
    }

    // Makes the VPN service (after the helper script is set) and the services over it.
    HomeServices services(UiHost *ui)
    {
        vpn = makeService(helper);
        engine = homeEngineOver(*vpn);
        HomeServices s;
        s.engine = engine.get();
        s.routeConfigs = routeConfigs.get();
        s.servers = servers.get();
        s.session = &session;
        s.settings = settings.get();
        s.monitors = monitors.get();
        s.ui = ui;
        return s;
    }

    FakeHelperEnvironment helper;
    // None with a backend elsewhere.
    std::unique_ptr<TestBackendServer> backend;
    BackendApi api;
    XrayConnectionService xray{api};
    XrayServerApi serverApi{api};
    RouteConnectionConfigService routes{
        xray, [](const std::optional<QString> &, const std::optional<QString> &m) { return m.value_or(QString()); }};
    ServerService serverService{serverApi};
    std::unique_ptr<HomeRouteConfigs> routeConfigs = homeRouteConfigsOver(routes);
    std::unique_ptr<HomeServers> servers = homeServersOver(serverService);
    std::unique_ptr<HomeSettings> settings = homeSettingsOver(SettingsStore::instance());
    std::unique_ptr<HomeMonitors> monitors = processHomeMonitors();
    SignedInSession session;
    std::unique_ptr<LinuxVpnService> vpn;
    std::unique_ptr<HomeEngine> engine;
};

} // namespace tavin::test

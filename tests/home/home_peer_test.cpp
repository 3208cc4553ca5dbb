// The home screen's state over its real peers: the desktop VPN service with
// the fake helper as a real child process, the route configuration and the
// server list from the local TLS test backend, the settings store in the
// test's own XDG home. Runs in a network namespace of its own.
#include "home/home_page_state.h"
#include "home/home_service_adapters.h"

#include "backend/session_test_support.h"
#include "backend/xray_connection_service.h"
#include "connection/catalog/route_connection_config.h"
#include "connection/catalog/server_service.h"
#include "connection/fake_helper_environment.h"
#include "settings/settings_store.h"

#include "support/scripted_ui_host.h"

#include <QElapsedTimer>

#include <csignal>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using namespace tavin::test;
using namespace std::chrono_literals;

const auto *const g_pki = ::testing::AddGlobalTestEnvironment(new PkiEnvironment);

const std::string kRoutePath = "/XrayManager/GenerateRouteConnectionConfig";
const std::string kServersPath = "/XrayServer/GetServersList";

const QString kConnected = QStringLiteral("Connected");
const QString kUnavailable = QStringLiteral("Network is unavailable. Check your connection and try again.");

class SignedIn : public HomeSession {
public:
    AuthGateStatus status() const override { return AuthGateStatus::authorized; }
    QCoro::Task<> refreshSession() override { co_return; }
    QCoro::Task<> refreshInBackground() override { co_return; }
};

// Status texts as the screen showed them, each with the time since the tap.
struct StatusLog {
    explicit StatusLog(HomePageState &state)
    {
        clock.start();
        QObject::connect(&state, &HomePageState::statusTextChanged, &state, [this, &state] {
            texts << state.statusText();
            at.push_back(clock.elapsed());
        });
    }
    void restart()
    {
        texts.clear();
        at.clear();
        clock.restart();
    }
    qint64 firstAt(const QString &text) const
    {
        const qsizetype i = texts.indexOf(text);
        return i < 0 ? -1 : at[size_t(i)];
    }
    QElapsedTimer clock;
    QStringList texts;
    std::vector<qint64> at;
};

class HomePeers : public ::testing::Test {
public:
    HomePeers()
    {
        GenerateRouteConnectionConfigResponse route;
        route.set_success(true);
        route.set_proxy_uri("vless://5ec7e7aa-1111-4222-8333-444455556666@127.0.0.1:8443?security=reality&sni=s.example&pbk=key&sid=ab");
        backend.setFallback(kRoutePath, ScriptedAnswer::reply(route));
        GetServersListResponse list;
        auto *option = list.add_routes();
        option->set_country_code("de");
        option->set_route_id("route-1");
        option->set_city("Berlin");
        option->set_connectable(true);
        backend.setFallback(kServersPath, ScriptedAnswer::reply(list));
        helper.setScript(QStringLiteral("out:READY;wait"));
    }

    ~HomePeers() override
    {
        state.reset();
        if (vpn && vpn->running())
            runSync(vpn->disconnect());
    }

    HomePageState &make(HomeTimings timings = {})
    {
        vpn = makeService(helper);
        engine = homeEngineOver(*vpn);
        services.engine = engine.get();
        services.routeConfigs = routeConfigs.get();
        services.servers = servers.get();
        services.session = &session;
        services.settings = settings.get();
        services.monitors = monitors.get();
        services.ui = &ui;
        services.timings = timings;
        state = std::make_unique<HomePageState>(services);
        EXPECT_TRUE(waitUntil([this] { return !state->locationsLoading(); }, 10000));
        log = std::make_unique<StatusLog>(*state);
        return *state;
    }

    bool helperLeft() const
    {
        for (const HelperRun &run : helper.sessionRuns()) {
            if (std::none_of(run.events.begin(), run.events.end(),
                             [](const QString &e) { return e.startsWith(QLatin1String("exit")); }))
                return true;
        }
        return false;
    }

    FakeHelperEnvironment helper;
    TestBackendServer backend;
    BackendApi api{backend.endpoint(), signedInStore()};
    XrayConnectionService xray{api};
    XrayServerApi serverApi{api};
    RouteConnectionConfigService routes{xray, [](const std::optional<QString> &, const std::optional<QString> &m) {
                                            return m.value_or(QString());
                                        }};
    ServerService serverService{serverApi};
    std::unique_ptr<HomeRouteConfigs> routeConfigs = homeRouteConfigsOver(routes);
    std::unique_ptr<HomeServers> servers = homeServersOver(serverService);
    std::unique_ptr<HomeSettings> settings = homeSettingsOver(SettingsStore::instance());
    std::unique_ptr<HomeMonitors> monitors = processHomeMonitors();
    SignedIn session;
    ScriptedUiHost ui;
    HomeServices services;
    std::unique_ptr<LinuxVpnService> vpn;
    std::unique_ptr<HomeEngine> engine;
    std::unique_ptr<HomePageState> state;
    std::unique_ptr<StatusLog> log;
};

TEST_F(HomePeers, ConnectAndDisconnectShowTheirPhasesForTheMinimumTime)
{
    HomePageState &home = make();
    ASSERT_TRUE(home.selectedLocation().has_value());

    log->restart();
    runSync(home.toggleConnection());
    ASSERT_TRUE(home.connected()) << log->texts.join(" | ").toStdString();
    EXPECT_TRUE(vpn->running());
    EXPECT_EQ(log->texts, (QStringList{QStringLiteral("Connecting..."), kConnected}));
    EXPECT_GE(log->firstAt(kConnected), 450);

    log->restart();
    runSync(home.toggleConnection());
    EXPECT_EQ(log->texts.value(0), QStringLiteral("Disconnecting..."));
    EXPECT_GE(log->firstAt(QStringLiteral("Disconnected")), 900);
    EXPECT_FALSE(vpn->running());
    EXPECT_FALSE(helperLeft());

    // The second connect to the same location reuses the configuration.
    runSync(home.toggleConnection());
    EXPECT_TRUE(home.connected());
    EXPECT_EQ(callsOf(backend, kRoutePath).size(), 1u);
    EXPECT_EQ(helper.sessionRuns().size(), 2u);
    EXPECT_TRUE(ui.snacks.empty());
}

TEST_F(HomePeers, ALateReadyPastTheLimitNeverShowsConnectedAndLeavesNoHelper)
{
    helper.setScript(QStringLiteral("sleep:1200;out:READY;wait"));
    HomeTimings timings;
    timings.engineConnectLimit = 400ms;
    HomePageState &home = make(timings);

    runSync(home.connect());
    EXPECT_EQ(home.statusText(), kUnavailable);
    EXPECT_EQ(ui.snackTexts(), QStringList{kUnavailable});
    // The start reaches READY late, then the queued stop ends it.
    ASSERT_TRUE(waitUntil([&] { return helper.sessionRuns().size() == 1 && !helperLeft() && !vpn->running(); },
                          10000));
    drainEvents();
    EXPECT_FALSE(log->texts.contains(kConnected)) << log->texts.join(" | ").toStdString();
    EXPECT_FALSE(home.connected());
    EXPECT_EQ(home.statusText(), kUnavailable);
    EXPECT_TRUE(helper.runs().back().isCleanup());
}

TEST_F(HomePeers, AKilledHelperIsRestoredSilentlyAndAUserStopSchedulesNothing)
{
    runSync(SettingsStore::instance().saveAutoReconnect(true));
    HomePageState &home = make();
    runSync(home.connect());
    ASSERT_TRUE(home.connected());
    drainEvents();

    log->restart();
    ::kill(pid_t(helper.sessionRuns().at(0).pid), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return log->texts.contains(QStringLiteral("Restoring VPN in 2 sec.")); }, 5000))
        << log->texts.join(" | ").toStdString();
    ASSERT_TRUE(waitUntil([&] { return home.connected() && !home.connecting(); }, 10000))
        << log->texts.join(" | ").toStdString();
    EXPECT_EQ(home.statusText(), kConnected);
    EXPECT_GE(log->firstAt(kConnected), 2000);
    EXPECT_EQ(helper.sessionRuns().size(), 2u);
    EXPECT_TRUE(ui.snacks.empty()) << ui.snackTexts().join(" | ").toStdString();
    EXPECT_TRUE(ui.opened.empty());

    runSync(home.disconnect());
    waitUntil([] { return false; }, 2600);
    EXPECT_EQ(home.statusText(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(home.autoReconnect().hasPendingTimer());
    EXPECT_EQ(helper.sessionRuns().size(), 2u);
    runSync(SettingsStore::instance().saveAutoReconnect(false));
}

TEST_F(HomePeers, WithTheBackendDownATapSaysTheLocationsAreLoading)
{
    backend.setFallback(kServersPath, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    HomePageState &home = make();
    EXPECT_FALSE(home.selectedLocation().has_value());

    runSync(home.toggleConnection());
    EXPECT_EQ(ui.snackTexts(), QStringList{QStringLiteral("Locations are loading.")});
    EXPECT_TRUE(helper.sessionRuns().empty());
    EXPECT_EQ(callsOf(backend, kRoutePath).size(), 0u);
}

} // namespace
} // namespace tavin

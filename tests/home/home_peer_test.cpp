// The home screen's state over its real peers: the desktop VPN service with
// the fake helper as a real child process, the route configuration and the
// server list from the local TLS test backend, the settings store in the
// test's own XDG home. Runs in a network namespace of its own.
#include "home/home_page_state.h"
#include "home/route_config_cache.h"

#include "home/home_peers.h"
#include "common/scripted_ui_host.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using namespace tavin::test;
using namespace std::chrono_literals;

const QString kConnected = QStringLiteral("Connected");
const QString kUnavailable = QStringLiteral("Network is unavailable. Check your connection and try again.");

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
    ~HomePeers() override
    {
        state.reset();
        if (peers.vpn && peers.vpn->running())
            runSync(peers.vpn->disconnect());
    }

    HomePageState &make(HomeTimings timings = {})
    {
        HomeServices services = peers.services(&ui);
        services.timings = timings;
        services.routeConfigCache = routeConfigCache;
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

    HomePeerSet peers;
    FakeHelperEnvironment &helper = peers.helper;
    TestBackendServer &backend = *peers.backend;
    ScriptedUiHost ui;
    std::unique_ptr<LinuxVpnService> &vpn = peers.vpn;
    std::unique_ptr<HomePageState> state;
    std::unique_ptr<StatusLog> log;
    // The process's cache, when a test hands one in.
    RouteConfigCache *routeConfigCache = nullptr;
};

TEST_F(HomePeers, ConnectAndDisconnectShowTheirPhasesForTheMinimumTime)
{
    HomePageState &home = make();
    ASSERT_TRUE(home.selectedLocation().has_value());
    // The selected location's latency probe fetched its configuration.
    ASSERT_TRUE(waitUntil([&] { return callsOf(backend, kRouteConfigPath).size() == 1; }, 5000));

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

    // Both connects reuse the probe's configuration.
    runSync(home.toggleConnection());
    EXPECT_TRUE(home.connected());
    EXPECT_EQ(callsOf(backend, kRouteConfigPath).size(), 1u);
    EXPECT_EQ(helper.sessionRuns().size(), 2u);
    EXPECT_TRUE(ui.snacks.empty());
}

TEST_F(HomePeers, RebuiltHomeScreensReuseTheRouteConfigurationUntilSignOut)
{
    RouteConfigCache cache(&peers.session);
    routeConfigCache = &cache;
    const auto probed = [this] {
        return waitUntil([this] { return state->selectedLocation() && state->selectedLocation()->latencyKnown; }, 5000);
    };
    // Three account refreshes: each full session check rebuilds the main page and its home screen.
    for (int refresh = 0; refresh < 3; ++refresh) {
        state.reset();
        make();
        ASSERT_TRUE(probed());
    }
    runSync(state->toggleConnection());
    EXPECT_TRUE(state->connected());
    runSync(state->toggleConnection());
    EXPECT_EQ(callsOf(backend, kRouteConfigPath).size(), 1u);

    // A sign-out while no home screen exists empties the cache: the next one asks again.
    state.reset();
    peers.session.signOut();
    peers.session.current = AuthGateStatus::authorized;
    make();
    ASSERT_TRUE(probed());
    EXPECT_EQ(callsOf(backend, kRouteConfigPath).size(), 2u);
    state.reset();
}

TEST_F(HomePeers, ALateReadyPastTheLimitNeverShowsConnectedAndLeavesNoHelper)
{
    // READY comes only once the limit has run out: the test makes the file the helper waits for.
    const QString ready = helper.root.filePath(QStringLiteral("ready"));
    helper.setScript(QStringLiteral("await:%1;out:READY;wait").arg(ready));
    HomeTimings timings;
    // Room for the helper to start on a loaded machine: a stop before that would leave no session to end.
    timings.engineConnectLimit = 3000ms;
    HomePageState &home = make(timings);

    QCoro::Task<> connecting = home.connect();
    ASSERT_TRUE(waitUntil([&] { return helper.sessionRuns().size() == 1; }, 10000)) << "the helper never started";
    runSync(std::move(connecting));
    EXPECT_EQ(home.statusText(), kUnavailable);
    EXPECT_EQ(ui.snackTexts(), QStringList{kUnavailable});
    QFile late(ready);
    ASSERT_TRUE(late.open(QIODevice::WriteOnly));
    late.close();
    // The start reaches READY late, then the queued stop ends it.
    ASSERT_TRUE(waitUntil([&] { return helper.sessionRuns().size() == 1 && !helperLeft() && !vpn->running(); }, 10000));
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

TEST_F(HomePeers, WithTheBackendDownTheListIsEmptyAndATapSaysTheLocationsAreLoading)
{
    backend.setFallback(kServerListPath, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    HomePageState &home = make();
    EXPECT_FALSE(home.selectedLocation().has_value());
    // What the empty location card shows for.
    EXPECT_FALSE(home.locationsLoading());
    EXPECT_TRUE(home.locationViews().isEmpty());

    runSync(home.toggleConnection());
    EXPECT_EQ(ui.snackTexts(), QStringList{QStringLiteral("Locations are loading.")});
    EXPECT_TRUE(helper.sessionRuns().empty());
    EXPECT_EQ(callsOf(backend, kRouteConfigPath).size(), 0u);
}

} // namespace
} // namespace tavin

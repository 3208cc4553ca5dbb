// The desktop VPN service's serial queue, its streams and its operations,
// with the fake helper as a real child process.

#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

using namespace tavin;
using namespace tavin::test;

namespace {

// Checks how the service orders overlapping requests and what it publishes on the way. Operations
// run one after another, and a newer connect or disconnect makes an older one give way, though the
// overtaken task still completes without an error. The tests start several tasks before waiting
// for any, run them to their end, drain the event loop and compare the recorded statuses with the
// recorded helper runs. The fixture's script reports READY and then stays until signalled, so a
// started session lasts until something stops it. Two later tests hold a host lookup open to make
// requests meet at a known point.
class VpnServiceTest : public ::testing::Test {
protected:
    void SetUp() override { environment.setScript(QStringLiteral("out:READY;wait")); }

    FakeHelperEnvironment environment;
    LogCapture log;
};

} // namespace

// One service goes through three rounds, and both the recorded statuses and the helper runs pile
// up. The later expectations therefore include what the earlier rounds left.
TEST_F(VpnServiceTest, LatestRequestWins)
{
    auto service = makeService(environment);
    StreamRecorder streams(*service);

    // connect, connect, disconnect requested together: only the disconnect acts.
    auto first = service->connect(testConfig(1));
    auto second = service->connect(testConfig(2));
    auto stop = service->disconnect();
    // All three requests were made before the first one is waited for. runSync would throw if an
    // overtaken task failed, so giving way counts as a normal end.
    runSync(std::move(first));
    runSync(std::move(second));
    runSync(std::move(stop));
    drainEvents();
    EXPECT_TRUE(environment.sessionRuns().empty());
    EXPECT_FALSE(service->running());
    // The disconnect publishes false although no session was running. The two overtaken connects
    // add nothing.
    EXPECT_EQ(streams.statuses, std::vector<bool>{false});
    // The disconnect stopped and cleaned although nothing ran.
    ASSERT_EQ(environment.runs().size(), 1u);
    EXPECT_TRUE(environment.runs()[0].isCleanup());

    // connect, connect: only the second starts a session.
    auto third = service->connect(testConfig(3));
    auto fourth = service->connect(testConfig(4));
    runSync(std::move(third));
    runSync(std::move(fourth));
    drainEvents();
    ASSERT_EQ(environment.sessionRuns().size(), 1u);
    // The marker tells whose configuration reached the helper. It is compared together with the
    // comma behind it, so a marker such as 40 would not pass for 4.
    QFile config(*service->tempConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().startsWith(R"({"marker":4,)"));
    EXPECT_TRUE(log.contains(QStringLiteral("✅ Linux VPN started via helper")));
    EXPECT_TRUE(service->running());
    EXPECT_EQ(streams.statuses, (std::vector<bool>{false, true}));

    // A later connect stops the running session first.
    runSync(service->connect(testConfig(5)));
    drainEvents();
    EXPECT_EQ(environment.sessionRuns().size(), 2u);
    EXPECT_TRUE(environment.sessionRuns()[0].events.contains(QStringLiteral("exit 0")));
    // The false between the two trues is the stop of the old session, so listeners see the switch
    // as an end followed by a new start.
    EXPECT_EQ(streams.statuses, (std::vector<bool>{false, true, false, true}));
    runSync(service->disconnect());
}

// Separates the flag, which changes within the call, from the signal, which is delivered later
// through the event loop.
TEST_F(VpnServiceTest, StopRequestsFollowUserInitiatedDisconnects)
{
    auto service = makeService(environment);
    StreamRecorder streams(*service);

    // The argument false marks a stop that the user did not ask for. Neither the flag nor the
    // signal may react to it.
    auto stopping = service->disconnect(false);
    EXPECT_FALSE(service->stopRequested());
    runSync(std::move(stopping));
    drainEvents();
    EXPECT_EQ(streams.stopRequests, 0);

    auto userStop = service->disconnect();
    // The flag is already set before the task is waited for, so code that asks right after the
    // call sees the user's wish, while the signal is still to come.
    EXPECT_TRUE(service->stopRequested());
    EXPECT_EQ(streams.stopRequests, 0) << "delivered after the publishing step";
    runSync(std::move(userStop));
    drainEvents();
    EXPECT_EQ(streams.stopRequests, 1);

    auto connecting = service->connect(testConfig());
    // A new connect withdraws the earlier wish at once. It sends no signal of its own, so the
    // count below stays at 1.
    EXPECT_FALSE(service->stopRequested());
    runSync(std::move(connecting));
    drainEvents();
    EXPECT_EQ(streams.stopRequests, 1);
    runSync(service->disconnect());
}

// The clean-up at startup depends on two conditions: permission must already be there, and no
// session may be active. If either fails, no helper run is recorded.
TEST_F(VpnServiceTest, StartupCleanupNeverPromptsAndSkipsARunningSession)
{
    environment.env.set("TAVIN_FAKE_UID", "1000");
    {
        // Permission never granted: no helper runs at all.
        auto service = makeService(environment);
        runSync(service->startupCleanup());
        EXPECT_TRUE(environment.runs().empty());
    }
    // User id 0 counts as permitted, so the clean-up now runs. The service is a new one and has no
    // answer remembered from the block above.
    environment.env.set("TAVIN_FAKE_UID", "0");
    auto service = makeService(environment);
    runSync(service->startupCleanup());
    ASSERT_EQ(environment.runs().size(), 1u);
    EXPECT_TRUE(environment.runs()[0].isCleanup());

    runSync(service->connect(testConfig()));
    // The connect adds runs of its own, so the number is taken here and compared afterwards
    // instead of being fixed in the test.
    const size_t runsBefore = environment.runs().size();
    runSync(service->startupCleanup());
    EXPECT_EQ(environment.runs().size(), runsBefore);
    EXPECT_TRUE(log.contains(QStringLiteral("🐧 Startup cleanup skipped: Linux VPN session is already active")));
    EXPECT_TRUE(service->running());
    runSync(service->disconnect());
}

// In the other tests a later connect wins over an earlier stop. A quit is the exception: the
// connect requested after it completes without an error but starts nothing.
TEST_F(VpnServiceTest, QuitIsNeverOvertakenAndEndsConnecting)
{
    auto service = makeService(environment);
    StreamRecorder streams(*service);
    runSync(service->connect(testConfig()));
    ASSERT_TRUE(service->running());

    auto quitting = service->shutdownForQuit();
    auto late = service->connect(testConfig(2));
    runSync(std::move(quitting));
    runSync(std::move(late));
    drainEvents();
    EXPECT_FALSE(service->running());
    // This one run is the session from before the quit. A second would be the late connect.
    EXPECT_EQ(environment.sessionRuns().size(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("🚪 App quit requested; shutting down VPN completely...")));
    EXPECT_TRUE(log.contains(QStringLiteral("✅ VPN shutdown complete; app can exit")));
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(environment.runs().back().isCleanup());
}

TEST_F(VpnServiceTest, RepairStopsAKilledSessionAndCleans)
{
    auto service = makeService(environment);
    StreamRecorder streams(*service);
    runSync(service->connect(testConfig()));
    // The path has to be taken while the session is up, because the service may drop it once the
    // helper is gone.
    const QString configPath = *service->tempConfigPath();
    ::kill(pid_t(environment.sessionRuns().at(0).pid), SIGKILL);
    // The repair must meet a session that the service already knows to be dead. Without the wait
    // it could still find a running one, and the statuses would differ.
    ASSERT_TRUE(waitUntil([&] { return !service->running(); }));

    runSync(service->repairNetworkState());
    drainEvents();
    // The true comes from the connect, the first false from the death of the helper and the second
    // from the repair, which publishes its result even though nothing was running.
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(QFileInfo::exists(configPath));
    EXPECT_TRUE(environment.runs().back().isCleanup());
    EXPECT_TRUE(log.contains(QStringLiteral("✅ Tavin Linux network state repaired")));
}

// Two different failures and then a success go through the same service. A failed request must
// neither block the queue nor leave a state that stops the next one.
TEST_F(VpnServiceTest, FailedStartsResetAndLaterRequestsStillRun)
{
    auto service = makeService(environment);
    StreamRecorder streams(*service);

    // An invalid configuration fails before any helper runs.
    EXPECT_THROW(runSync(service->connect(Json::array())), FormatException);
    EXPECT_FALSE(service->running());
    EXPECT_TRUE(environment.sessionRuns().empty());
    // Missing permission: the permission text and the TUN remark.
    environment.env.set("TAVIN_FAKE_UID", "1000");
    environment.env.set("TAVIN_FAKE_PKEXEC_MODE", "dismiss");
    // The message has two parts separated by a blank line: the text of the permission check and
    // the remark about the TUN interface.
    try {
        runSync(service->connect(testConfig()));
        ADD_FAILURE();
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Не удалось выдать CAP_NET_ADMIN: Error executing command as another user: "
                                 "Request dismissed\n\nНедостаточно прав для создания TUN интерфейса."));
    }
    environment.env.set("TAVIN_FAKE_UID", "0");
    runSync(service->connect(testConfig()));
    EXPECT_TRUE(service->running());
    runSync(service->disconnect());
    drainEvents();
    // The list begins with true, so neither of the two failed starts published a status.
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
}

TEST_F(VpnServiceTest, TrayConnectUsesTheBuiltInConfigurationAndRemembersTheLocation)
{
    auto service = makeService(environment);
    // Without a location given or remembered, Germany is used. The marker 0 below identifies the
    // built-in configuration.
    runSync(service->connectToLocation(std::nullopt));
    EXPECT_EQ(service->trayLocation(), ServerLocation::germany);
    QFile config(*service->tempConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().startsWith(R"({"marker":0,)")) << "the built-in configuration";

    runSync(service->connectToLocation(ServerLocation::france));
    EXPECT_EQ(service->trayLocation(), ServerLocation::france);
    runSync(service->connect(testConfig()));
    // A connect with a configuration of its own is not tied to a location, so the remembered one
    // is cleared.
    EXPECT_EQ(service->trayLocation(), std::nullopt);
    runSync(service->disconnect());
}

namespace {

// A configuration whose proxy server the conflict check has to look up.
Json configWithServer(int marker, const std::string &server = "vpn.example")
{
    Json config = testConfig(marker);
    // A brace list of pairs that begin with a string turns into a Json object. Json::array() is
    // needed around the outer list and the server list to keep these two as arrays, even with a
    // single element.
    config["outbounds"] =
        Json::array({{{"tag", "proxy"}, {"settings", {{"vnext", Json::array({{{"address", server}}})}}}}});
    return config;
}

} // namespace

// The disconnect arrives while the connect is suspended in its lookup. When the lookup returns,
// the connect has to notice that it was overtaken and must not launch the helper.
TEST_F(VpnServiceTest, ADisconnectDuringTheConflictCheckNeverStartsTheHelper)
{
    // The test completes this result by hand, so the lookup stays suspended for as long as the
    // test needs.
    auto lookupHeld = SharedResult<>::create();
    bool lookupStarted = false;
    ServiceSetup setup;
    // A coroutine lambda keeps its captures in the lambda object and not in the coroutine itself,
    // so that object has to outlive a suspended lookup. The flag is captured by reference and must
    // live at least as long.
    setup.resolveHost = [lookupHeld, &lookupStarted](QString host) -> QCoro::Task<QStringList> {
        lookupStarted = true;
        co_await lookupHeld->wait();
        co_return QStringList{QStringLiteral("198.51.100.20/32")};
    };
    auto service = makeService(environment, setup);
    StreamRecorder streams(*service);

    auto connecting = service->connect(configWithServer(1));
    // Only from here on is the connect known to be inside its check. An earlier disconnect would
    // overtake it before it began, which is a different case.
    ASSERT_TRUE(waitUntil([&] { return lookupStarted; }));
    auto stopping = service->disconnect();
    lookupHeld->complete();
    runSync(std::move(connecting));
    runSync(std::move(stopping));
    drainEvents();
    EXPECT_TRUE(environment.sessionRuns().empty());
    EXPECT_FALSE(service->running());
    // The disconnect may publish false, so only true is ruled out here.
    EXPECT_EQ(std::count(streams.statuses.begin(), streams.statuses.end(), true), 0);
}

// Two connects queued behind a held conflict check: the one overtaken before
// its turn does nothing at all, not even the lookup of its server.
TEST_F(VpnServiceTest, AConnectOvertakenInTheQueueNeverChecksItsServer)
{
    auto lookupHeld = SharedResult<>::create();
    auto lookedUp = std::make_shared<QStringList>();
    ServiceSetup setup;
    setup.resolveHost = [lookupHeld, lookedUp](QString host) -> QCoro::Task<QStringList> {
        *lookedUp << host;
        // Only the first server's lookup is held back. The others answer at once, so a lookup that
        // should not happen would still be recorded.
        if (host == QLatin1String("held.example"))
            co_await lookupHeld->wait();
        co_return QStringList{QStringLiteral("198.51.100.20/32")};
    };
    auto service = makeService(environment, setup);

    auto held = service->connect(configWithServer(1, "held.example"));
    // The first connect now occupies the queue, so the next two have to wait behind it.
    ASSERT_TRUE(waitUntil([&] { return !lookedUp->isEmpty(); }));
    auto overtaken = service->connect(configWithServer(2, "overtaken.example"));
    auto newest = service->connect(configWithServer(3, "newest.example"));
    // Gives the service the chance to start a waiting connect too early; its host would then show
    // up in the list checked below.
    drainEvents();
    lookupHeld->complete();
    runSync(std::move(held));
    runSync(std::move(overtaken));
    runSync(std::move(newest));
    drainEvents();
    // The first host was looked up before its connect was overtaken. The second connect lost its
    // place while waiting, so its server is missing from the list.
    EXPECT_EQ(*lookedUp, (QStringList{"held.example", "newest.example"}));
    ASSERT_EQ(environment.sessionRuns().size(), 1u);
    QFile config(*service->tempConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // The marker 3 belongs to the newest request. The first connect also gave way, although its
    // lookup was completed.
    EXPECT_TRUE(config.readAll().startsWith(R"({"marker":3,)"));
    runSync(service->disconnect());
}

// The reverse of the first test: here the disconnect is overtaken, so it publishes no false and
// does no clean-up of its own.
TEST_F(VpnServiceTest, ADisconnectThenAConnectInOneTurnLeavesOnlyTheConnect)
{
    auto service = makeService(environment);
    StreamRecorder streams(*service);

    auto stopping = service->disconnect();
    auto connecting = service->connect(testConfig(7));
    runSync(std::move(stopping));
    runSync(std::move(connecting));
    drainEvents();
    EXPECT_TRUE(service->running());
    EXPECT_EQ(streams.statuses, std::vector<bool>{true});
    // Only the connect's own clean-up before its start ran.
    const auto runs = environment.runs();
    // The overtaken disconnect would have added a second clean-up, so the count shows which of the
    // two requests did the work.
    EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const HelperRun &run) { return run.isCleanup(); }), 1);
    EXPECT_EQ(environment.sessionRuns().size(), 1u);
    runSync(service->disconnect());
}

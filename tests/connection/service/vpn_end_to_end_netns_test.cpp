// The desktop VPN service with the real network helper and the stand-in core
// library, inside its own network namespace (unshare -C -m -n), with the
// application's own configuration steps.

#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include "backend/backend_error_localization.h"
#include "common/session_test_support.h"
#include "backend/xray_connection_service.h"
#include "connection/catalog/route_connection_config.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tavin;
using namespace tavin::test;

namespace {

// Everything a session may add to the namespace.
QString networkState()
{
    // Only the second field of each link line is kept, so the snapshot holds interface names and
    // not their flags or state. The routes, policy rules and firewall rules of IPv4 and IPv6 go in
    // as full text, except for the mangle table, which is read for IPv4 alone.
    return sh(QStringLiteral("ip -o link show | awk '{print $2}'; ip route show table all; ip -6 route show table all; "
                             "ip rule show; ip -6 rule show; iptables -S; ip6tables -S; iptables -t mangle -S"));
}

class VpnEndToEndTest : public ::testing::Test {
protected:
    // Both files are written under the environment's root and then bind-mounted over /etc, so the
    // mounts need that directory for as long as they last.
    void SetUp() override
    {
        // Name resolution stays inside: the service's own hosts from a hosts
        // file, no reachable name server.
        sh(QStringLiteral("printf 'nameserver 127.0.0.1\\n' >%1/resolv.conf; "
                          "printf '127.0.0.1 localhost\\n198.51.100.41 tavinvpn.com api.tavinvpn.com\\n' >%1/hosts; "
                          "mount --bind %1/resolv.conf /etc/resolv.conf; mount --bind %1/hosts /etc/hosts")
               .arg(environment.root.path()));
        // An uplink with a default gateway, as on a real machine.
        sh(QStringLiteral("ip link set lo up; ip tuntap add dev eth9 mode tap; ip link set eth9 up; "
                          "ip addr add 192.0.2.2/24 dev eth9; ip route add default via 192.0.2.1 dev eth9 onlink"));
        // Taken after the uplink is up, so eth9 and its default route belong to the baseline. A
        // disconnect that removed them would fail the comparison just as a leftover rule would.
        clean = networkState();
    }
    // Deleting eth9 also drops its address and the default route, so a later SetUp in the same
    // namespace can create the device again.
    void TearDown() override { sh(QStringLiteral("ip link del eth9; umount /etc/resolv.conf /etc/hosts")); }

    // Each service made here takes its locations from the one environment. The restart case relies
    // on this: its second service has to find what the first one left.
    std::unique_ptr<LinuxVpnService> makeRealService()
    {
        LinuxVpnServiceOptions options;
        options.locations = environment.locations();
        // Answers the kill switch question with yes, without a stored setting. The tests look for
        // TAVIN_KILLSWITCH in the OUTPUT chain because of it.
        options.steps.readKillSwitch = []() -> QCoro::Task<bool> { co_return true; };
        options.postConnectChecks = false;
        return std::make_unique<LinuxVpnService>(std::move(options));
    }

    // Built before SetUp runs and destroyed after TearDown, so its root directory outlives the
    // bind mounts made from it.
    FakeHelperEnvironment environment{QStringLiteral(TAVIN_HELPER_PATH), QStringLiteral(TAVIN_FAKE_CORE_PATH)};
    LogCapture log;
    QString clean;
};

} // namespace

// One full session: connect, inspect routes and firewall from outside the service, disconnect, and
// compare the whole namespace with the baseline.
TEST_F(VpnEndToEndTest, ConnectsWithSplitRoutesAndKillSwitchAndDisconnectsToACleanNamespace)
{
    auto service = makeRealService();
    StreamRecorder streams(*service);
    runSync(service->connectToLocation(std::nullopt));
    drainEvents();
    ASSERT_TRUE(service->running());
    EXPECT_EQ(streams.statuses, std::vector<bool>{true});
    const QString tun = service->interfaceName();
    EXPECT_TRUE(tun.startsWith(QStringLiteral("vara"))) << tun.toStdString();
    const QString routes = sh(QStringLiteral("ip route show"));
    // The two /1 routes together cover all of IPv4. Each is more specific than the default route,
    // so they win over it while the route through eth9 stays in place for the bypass.
    EXPECT_TRUE(routes.contains(QStringLiteral("0.0.0.0/1 dev ") + tun)) << routes.toStdString();
    EXPECT_TRUE(routes.contains(QStringLiteral("128.0.0.0/1 dev ") + tun)) << routes.toStdString();
    EXPECT_TRUE(sh(QStringLiteral("iptables -S OUTPUT")).contains(QStringLiteral("TAVIN_KILLSWITCH")));
    // The service's own address bypasses the tunnel.
    EXPECT_TRUE(routes.contains(QStringLiteral("198.51.100.41 via 192.0.2.1 dev eth9"))) << routes.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("✅ Linux VPN started via helper")));

    runSync(service->disconnect());
    drainEvents();
    EXPECT_FALSE(service->running());
    // The whole list is compared, so a repeated or missing status change fails as well.
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
    EXPECT_EQ(networkState(), clean);
}

TEST_F(VpnEndToEndTest, ConnectsWithTheBackendsRouteConfiguration)
{
    // The backend test server on this namespace's loopback.
    TestBackendServer server;
    GenerateRouteConnectionConfigResponse answer;
    answer.set_success(true);
    answer.set_proxy_uri("vless://5ec7e7aa-1111-4222-8333-444455556666@198.51.100.77:8443"
                         "?security=reality&sni=s.example&pbk=key&sid=ab");
    // The answer is queued before the request is made. The call itself goes over loopback, which
    // SetUp has brought up.
    server.enqueue("/XrayManager/GenerateRouteConnectionConfig", ScriptedAnswer::reply(answer));
    BackendApi api{server.endpoint(), signedInStore()};
    XrayConnectionService xray{api};
    RouteConnectionConfigService routeConfigs{xray, localizeConnectionPrepError};

    const Json config = runSync(routeConfigs.generateRouteConnectionConfig(
        QStringLiteral("Berlin"), QStringLiteral("DE"), QStringLiteral("Berlin One"), QStringLiteral("en"),
        QStringLiteral("standard"), {}));
    const auto calls = callsOf(server, "/XrayManager/GenerateRouteConnectionConfig");
    // Exactly one request is expected, and calls[0] is read only after this has held.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request<GenerateRouteConnectionConfigRequest>().country_code(), "DE");

    auto service = makeRealService();
    StreamRecorder streams(*service);
    runSync(service->connect(config));
    drainEvents();
    ASSERT_TRUE(service->running());
    EXPECT_EQ(streams.statuses, std::vector<bool>{true});
    const QString tun = service->interfaceName();
    const QString routes = sh(QStringLiteral("ip route show"));
    EXPECT_TRUE(routes.contains(QStringLiteral("0.0.0.0/1 dev ") + tun)) << routes.toStdString();
    EXPECT_TRUE(routes.contains(QStringLiteral("128.0.0.0/1 dev ") + tun)) << routes.toStdString();
    // The route's server, not the built-in one, bypasses the tunnel.
    EXPECT_TRUE(routes.contains(QStringLiteral("198.51.100.77 via 192.0.2.1 dev eth9"))) << routes.toStdString();
    EXPECT_TRUE(sh(QStringLiteral("iptables -S OUTPUT")).contains(QStringLiteral("TAVIN_KILLSWITCH")));

    runSync(service->disconnect());
    drainEvents();
    EXPECT_FALSE(service->running());
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
    EXPECT_EQ(networkState(), clean);
}

// Crashes the helper twice and cleans up in two ways: through the service that saw the crash, and
// through a fresh one that knows nothing of it.
TEST_F(VpnEndToEndTest, RepairAndStartupCleanupRemoveWhatAKilledHelperLeft)
{
    for (const bool viaRepair : {true, false}) {
        auto service = makeRealService();
        runSync(service->connectToLocation(std::nullopt));
        ASSERT_TRUE(service->running());
        ::kill(pid_t(service->helperProcessId()), SIGKILL);
        // SIGKILL cannot be caught, so the helper gets no chance to undo its changes. kill()
        // returns at once, hence the wait until the service has noticed.
        ASSERT_TRUE(waitUntil([&] { return !service->running(); }));
        // Guards the final comparison, which would otherwise pass with nothing to clean up.
        ASSERT_NE(networkState(), clean) << "a killed helper leaves its kill switch behind";

        if (viaRepair) {
            runSync(service->repairNetworkState());
        } else {
            // As after a restart of the application.
            service.reset();
            auto restarted = makeRealService();
            runSync(restarted->startupCleanup());
        }
        EXPECT_EQ(networkState(), clean) << (viaRepair ? "repair" : "startup cleanup");
    }
}

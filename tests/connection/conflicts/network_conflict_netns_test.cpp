// Conflict detection against the real kernel: runs inside its own network
// namespace (unshare -C -m -n), with other VPNs faked by TUN devices named
// like theirs, their routes, a mangle-table mark rule and a stand-in resolvectl.

#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include "connection/conflicts/vpn_conflict_exception.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

// Turns the outcome into a value: the conflict's text, or nullopt when the task finishes normally.
// Any other exception passes through and fails the test, so a broken check can't be mistaken for a
// clean result.
std::optional<QString> conflictOf(QCoro::Task<> task)
{
    try {
        runSync(std::move(task));
    } catch (const VpnConflictException &error) {
        return error.textForm();
    }
    return std::nullopt;
}

class ConflictNetnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new network namespace starts with its loopback device down.
        sh(QStringLiteral("ip link set lo up"));
        env.set("PATH", QByteArray(TAVIN_TEST_TOOLS_DIR) + ':' + qgetenv("PATH"));
        env.set("TAVIN_FAKE_RESOLVECTL_OUTPUT", resolvectlOutput().toUtf8());
    }
    void TearDown() override
    {
        // The tests run in one process share the namespace, so whatever a test adds has to go
        // again. Deleting a device also removes its routes, including those in table 52, but the
        // mark rule names the device only by text and needs the flush. The "|| true" is needed
        // because sh stops at the first failing command and not every test creates these devices.
        sh(QStringLiteral("for d in tun0 tailscale0 wireguard0; do ip link del \"$d\" 2>/dev/null || true; done; "
                          "iptables -t mangle -F OUTPUT"));
    }
    QString resolvectlOutput() const { return dir.path() + QStringLiteral("/resolvectl.txt"); }
    // Opening for writing truncates, so each call replaces the earlier text. The file is closed on
    // return, which puts the text on disk before the tool reads it.
    void setDns(const QByteArray &text)
    {
        QFile file(resolvectlOutput());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void addTun(const char *name)
    {
        // The device has to be up before a test adds routes, as the kernel refuses IPv4 routes
        // through a device that is down.
        sh(QStringLiteral("ip tuntap add dev %1 mode tun && ip link set %1 up").arg(QLatin1String(name)));
    }

    // Declared before env, so it is destroyed after it: the variables are restored before the
    // directory they point into disappears.
    QTemporaryDir dir;
    ScopedEnv env;
    LogCapture log;
};

NetworkConflictChecker probe()
{
    return NetworkConflictChecker(
        [](QString host) -> QCoro::Task<QStringList> { co_return QStringList{host + QStringLiteral("/32")}; });
}

} // namespace

TEST_F(ConflictNetnsTest, CleanNamespaceHasNoConflict)
{
    // A global server and a link without servers are both ordinary and must not be reported.
    setDns("Global: 192.0.2.53\nLink 1 (lo):\n");
    auto p = probe();
    EXPECT_FALSE(conflictOf(p.detectNetworkConflicts()));
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("⚠️")).isEmpty());
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("🛡️")).isEmpty());
}

TEST_F(ConflictNetnsTest, OtherVpnsAreReportedWithTheirRoutesDnsAndMarks)
{
    addTun("tun0");
    addTun("tailscale0");
    addTun("wireguard0");
    // Three kinds of trouble: tun0 takes over the default route in two halves, tailscale0 has only
    // routes that can coexist, and wireguard0 covers the server's network and marks traffic.
    sh(QStringLiteral(
        "ip route add 0.0.0.0/1 dev tun0 && ip route add 128.0.0.0/1 dev tun0 && "
        "ip route add 100.64.0.0/10 dev tailscale0 && ip route add 10.8.0.0/24 dev tailscale0 table 52 && "
        "ip route add 198.51.100.0/24 dev wireguard0 && "
        "iptables -t mangle -A OUTPUT -o wireguard0 -j MARK --set-mark 0x1"));
    setDns("Global: 192.0.2.53\nLink 4 (tun0): 10.8.0.1\nLink 5 (tailscale0): 100.100.100.100\n");
    Json config = {
        {"outbounds",
         Json::array({{{"tag", "proxy"}, {"settings", {{"vnext", Json::array({{{"address", "198.51.100.20"}}})}}}}})}};

    auto p = probe();
    const auto conflict = conflictOf(p.detectNetworkConflicts(config));
    ASSERT_TRUE(conflict);
    // Routes come first, then DNS, then firewall rules. The rule was added with --set-mark 0x1,
    // and iptables lists it as --set-xmark 0x1/0xffffffff.
    EXPECT_EQ(*conflict,
              QStringLiteral("Обнаружен активный VPN или системный маршрут, который конфликтует с Tavin VPN:\n\n"
                             "0.0.0.0/1 via tun0\n"
                             "128.0.0.0/1 via tun0 overlaps Tavin server route 198.51.100.20/32\n"
                             "198.51.100.0/24 via wireguard0 overlaps Tavin server route 198.51.100.20/32\n"
                             "DNS 10.8.0.1 via tun0\n"
                             "Firewall policy -A OUTPUT -o wireguard0 -j MARK --set-xmark 0x1/0xffffffff\n"
                             // nft lists the same iptables-nft rule again; both readings are kept.
                             "Firewall policy oifname \"wireguard0\" counter packets 0 bytes 0 meta mark set 0x1\n\n"
                             "Исправьте конфликтующий маршрут или отключите VPN, который им владеет."));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("🛡️")),
              QStringList{QStringLiteral(
                  "🛡️ Preserving existing VPN/private routes: 10.8.0.0/24 via tailscale0 (table 52), "
                  "100.64.0.0/10 via tailscale0, DNS 100.100.100.100 via tailscale0")});
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Blocking VPN start because another VPN route is active.")));
}

TEST_F(ConflictNetnsTest, ConflictDuringConnectStopsTheRunningSessionFirst)
{
    FakeHelperEnvironment helper;
    helper.setScript(QStringLiteral("out:READY;wait"));
    auto service = makeService(helper);
    StreamRecorder streams(*service);
    // The first connect has to come before tun0 exists, or it would be blocked itself.
    runSync(service->connect(testConfig()));
    ASSERT_TRUE(service->running());

    addTun("tun0");
    sh(QStringLiteral("ip route add default dev tun0"));
    const auto conflict = conflictOf(service->connect(testConfig(2)));
    ASSERT_TRUE(conflict);
    EXPECT_TRUE(conflict->contains(QStringLiteral("\n0.0.0.0/0 via tun0\n")));
    drainEvents();
    EXPECT_FALSE(service->running());
    // One true and one false: the refused connect ended the first session and never reported a new
    // one. The single session run below shows that the helper was not started again.
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
    EXPECT_EQ(helper.sessionRuns().size(), 1u);
}

TEST_F(ConflictNetnsTest, PostConnectChecksOnlyLogTheirOutcome)
{
    FakeHelperEnvironment helper;
    helper.setScript(QStringLiteral("out:READY;wait"));
    ServiceSetup setup;
    // Off by default in ServiceSetup, so the other tests don't wait for network checks.
    setup.postConnectChecks = true;
    auto service = makeService(helper, setup);
    runSync(service->connect(testConfig()));
    EXPECT_TRUE(log.contains(QStringLiteral("🔎 Linux post-connect verification...")));
    // No network in the namespace: every check fails, and only the log says so.
    ASSERT_TRUE(waitUntil([&] { return !log.linesStartingWith(QStringLiteral("⚠️ ICMPv6 ")).isEmpty(); }, 15000));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("⚠️ DNS check failed: ")).size(), 1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("⚠️ TCP check failed: ")).size(), 1);
    // This shorter prefix also matches the ICMPv6 line, hence two.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("⚠️ ICMP")).size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("📍 Linux route diagnostics:")));
    EXPECT_TRUE(service->running());
    runSync(service->disconnect());
}

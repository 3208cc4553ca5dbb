// The helper against the real kernel, inside the namespaces of netns_run:
// client 192.0.2.2 behind the upstream gateway 192.0.2.1 (2001:db8::1), with
// test hosts 198.51.100.0/24 upstream.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <regex>

#include "netns_support.h"

using namespace tavin::test;

namespace {

const std::string kHelper = TAVIN_HELPER_BINARY;
// SetUp installs this library as libcore.so, and the helper loads it in place of a real core.
const std::string kFakeCore = TAVIN_FAKE_CORE;
constexpr int kReadyMs = 5000;
// The helper routes every process of a named app on the machine: a name of
// this test process's own, so a suite run beside another one (two CI runs on
// one machine) never routes the other's probe.
const std::string kProbeApp = "tvprobe" + std::to_string(getpid());

// A plain substring search: "metric 3" would also match "metric 30". Where that matters, the
// searched part includes a neighbouring newline or more of the line.
bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

class HelperNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(geteuid(), 0u) << "network namespace tests run as root";
        dir_ = MakeTempDir();
        core_ = dir_ + "/libcore.so";
        // Mode 0644 matters: the helper refuses a library that its group or others can write. The
        // snapshot comes last, once the set-up has succeeded.
        ASSERT_EQ(ShStatus("install -m 0644 '" + kFakeCore + "' '" + core_ + "'"), 0);
        baseline_ = NetworkSnapshot();
    }

    void TearDown() override
    {
        // Runs after a failed assertion too, so rules or routes left by a broken run do not reach
        // the next test. The results are ignored because this is only tidying.
        ChildProcess cleanup({kHelper, "--cleanup"});
        cleanup.waitForExit(10000);
        ShStatus("rm -rf '" + dir_ + "'");
    }

    // A configuration with a TUN inbound named tun and a proxy endpoint.
    std::string Config(const std::string &extra = "", const std::string &tun = "vara1234",
                       const std::string &endpoint = "198.51.100.5")
    {
        // Each call writes a new file, so several configurations can exist side by side, as the
        // failure table needs.
        std::string path = dir_ + "/config-" + std::to_string(++configs_) + ".json";
        // The text in extra goes in just before the closing brace and must bring its own leading
        // comma, for example ,"tavinTestMode":"fail". Nothing is escaped, so the arguments must
        // already be valid inside JSON strings.
        WriteFile(path,
                  R"({"inbounds":[{"protocol":"tun","tag":"tun","settings":{"name":")" + tun
                      + R"(","address":["198.18.24.17/30","fd00:198:18:1810::1/126"]}}],)"
                        R"("outbounds":[{"protocol":"vless","tag":"proxy","settings":{"vnext":[{"address":")"
                      + endpoint + R"(","port":443}]}}],"tavinTestLog":")" + log() + "\"" + extra + "}");
        return path;
    }

    std::vector<std::string> RunArgs(const std::string &config, const std::string &bypass = "",
                                     const std::string &policy = "", bool killSwitch = false)
    {
        // Empty bypass and policy values are still passed, as empty arguments. The library path is
        // at index 2, and the failure table replaces it there, so the order of the first three
        // arguments must stay.
        std::vector<std::string> args = {kHelper, "--lib",
                                         core_,   "--config",
                                         config,  "--dat-dir",
                                         dir_,    "--bypass-prefixes",
                                         bypass,  "--app-routing-policy",
                                         policy};
        if (killSwitch)
            args.push_back("--kill-switch");
        return args;
    }

    std::string log() const { return dir_ + "/core.log"; }
    // A test that changes the namespace before starting the helper must take baseline_ again, or
    // its own change would be reported as a leftover.
    void ExpectStateAsBefore() { EXPECT_EQ(NetworkSnapshot(), baseline_); }

    // baseline_ is the snapshot that the state after a stop or cleanup must equal exactly.
    std::string dir_, core_, baseline_;
    int configs_ = 0;
};

// ---------------------------------------------------------------------------
// Run mode

using RunMode = HelperNetns;

TEST_F(RunMode, SessionInstallsEverythingAndStopRemovesIt)
{
    int inside = ListenInUpstream("198.51.100.40", 8080);
    int outside = ListenInUpstream("198.51.100.70", 8080);
    int endpoint = ListenInUpstream("198.51.100.5", 8080);
    ASSERT_GE(inside, 0);
    ASSERT_GE(outside, 0);
    ASSERT_GE(endpoint, 0);
    ASSERT_EQ(TcpConnect("198.51.100.70", 8080, 2000), ConnectResult::connected) << "upstream reachable before";
    // A rule of the machine's own in OUTPUT: the jump must go in front of it.
    ASSERT_EQ(
        ShStatus("iptables -A OUTPUT -p udp --dport 9 -j ACCEPT && ip6tables -A OUTPUT -p udp --dport 9 -j ACCEPT"), 0);
    baseline_ = NetworkSnapshot();

    ChildProcess helper(RunArgs(Config(), " 198.51.100.32/27 ,10.9.9.9/8,bad,",
                                R"({"enabled":true,"mode":"bypassSelected","apps":["tavin-session-app"]})", true));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    const auto &out = helper.lines();
    EXPECT_EQ(out[0].rfind("INFO: helper pid=" + std::to_string(helper.pid()) + " CapPrm=", 0), 0u);
    std::vector<std::string> info(out.begin() + 1, out.begin() + 9);
    EXPECT_EQ(info,
              (std::vector<std::string>{
                  "INFO: tun_name=vara1234",
                  "INFO: endpoint=198.51.100.5 bypass4=[198.51.100.5] bypass6=[]",
                  "INFO: configured bypass4=[198.51.100.32/27,10.0.0.0/8]",
                  "INFO: default4 via=192.0.2.1 dev=veth0",
                  "INFO: default6 via=2001:db8::1 dev=veth0",
                  "INFO: app routing mode=bypassSelected apps=tavin-session-app",
                  "INFO: Linux Kill Switch active; loopback, vara1234, VPN endpoint, and configured bypass "
                  "routes are allowed",
                  out[8],
              }));
    EXPECT_TRUE(Has(out[8], "INFO: ip addr ") && Has(out[8], "inet 198.18.24.17/30")) << out[8];

    EXPECT_TRUE(Has(Sh("ip link show vara1234"), ",UP,"));
    std::string routes = Sh("ip route show");
    // The two /1 routes together cover all of IPv4 and are more specific than the default route,
    // so they win without replacing it. Bypass and endpoint routes are more specific still, so
    // they beat the tunnel.
    EXPECT_TRUE(Has(routes, "0.0.0.0/1 dev vara1234 scope link metric 5")) << routes;
    EXPECT_TRUE(Has(routes, "128.0.0.0/1 dev vara1234 scope link metric 5")) << routes;
    EXPECT_TRUE(Has(routes, "198.51.100.32/27 via 192.0.2.1 dev veth0 metric 3")) << routes;
    EXPECT_TRUE(Has(routes, "10.0.0.0/8 via 192.0.2.1 dev veth0 metric 3")) << routes;
    EXPECT_TRUE(Has(routes, "198.51.100.5 via 192.0.2.1 dev veth0 metric 3")) << routes;
    std::string routes6 = Sh("ip -6 route show");
    EXPECT_TRUE(Has(routes6, "::/1 dev vara1234 metric 5")) << routes6;
    EXPECT_TRUE(Has(routes6, "8000::/1 dev vara1234 metric 5")) << routes6;

    // Two marks choose their own tables. ICMP gets 0x1 and table 100, and processes in the routing
    // group get 0x66 and table 1066. Both tables lead to the original gateway, and their rules
    // come before the main table, so the /1 routes do not apply to this traffic.
    EXPECT_EQ(Sh("ip route show table 100"), "default via 192.0.2.1 dev veth0 \n");
    std::string rules = Sh("ip rule");
    EXPECT_TRUE(Has(rules, "100:\tfrom all fwmark 0x1 lookup 100")) << rules;
    EXPECT_TRUE(Has(rules, "1066:\tfrom all fwmark 0x66 lookup 1066")) << rules;
    EXPECT_EQ(Sh("ip route show table 1066"), "default via 192.0.2.1 dev veth0 \n");
    std::string mangle = Sh("iptables -t mangle -S OUTPUT");
    EXPECT_TRUE(Has(mangle, "-A OUTPUT -p icmp -j MARK --set-xmark 0x1/0xffffffff")) << mangle;
    EXPECT_TRUE(Has(mangle, "-A OUTPUT -m cgroup --path tavin-vpn-app-routing -j MARK --set-xmark 0x66/0xffffffff"))
        << mangle;
    struct stat st {};
    EXPECT_EQ(stat("/sys/fs/cgroup/tavin-vpn-app-routing", &st), 0);

    // The first line of -S output is the chain's policy, so the second is the first rule. The jump
    // must be there, ahead of the machine's own ACCEPT added above.
    EXPECT_EQ(Sh("iptables -S OUTPUT | sed -n 2p"), "-A OUTPUT -j TAVIN_KILLSWITCH\n");
    // Rule order decides: allowed traffic returns early and everything left reaches the final
    // REJECT. The tunnel rule leaves out packets marked 0x1, so marked ICMP passes only by its
    // destination or over loopback.
    EXPECT_EQ(Sh("iptables -S TAVIN_KILLSWITCH"),
              "-N TAVIN_KILLSWITCH\n"
              "-A TAVIN_KILLSWITCH -o lo -j RETURN\n"
              "-A TAVIN_KILLSWITCH -o vara1234 -m mark ! --mark 0x1 -j RETURN\n"
              "-A TAVIN_KILLSWITCH -d 198.51.100.5/32 -j RETURN\n"
              "-A TAVIN_KILLSWITCH -d 198.51.100.32/27 -j RETURN\n"
              "-A TAVIN_KILLSWITCH -d 10.0.0.0/8 -j RETURN\n"
              "-A TAVIN_KILLSWITCH -j REJECT --reject-with icmp-port-unreachable\n");
    EXPECT_EQ(Sh("ip6tables -S OUTPUT | sed -n 2p"), "-A OUTPUT -j TAVIN_KILLSWITCH\n");
    // The endpoint and both bypass ranges are IPv4 here, so the IPv6 chain has no destination
    // rules.
    EXPECT_EQ(Sh("ip6tables -S TAVIN_KILLSWITCH"),
              "-N TAVIN_KILLSWITCH\n"
              "-A TAVIN_KILLSWITCH -o lo -j RETURN\n"
              "-A TAVIN_KILLSWITCH -o vara1234 -j RETURN\n"
              "-A TAVIN_KILLSWITCH -j REJECT --reject-with icmp6-port-unreachable\n");

    EXPECT_EQ(TcpConnect("198.51.100.40", 8080, 2000), ConnectResult::connected) << "inside the bypass list";
    EXPECT_EQ(TcpConnect("198.51.100.5", 8080, 2000), ConnectResult::connected) << "the endpoint";
    // Outside the list the packets go into the tunnel, where the stand-in
    // core drops them; without the tunnel's routes the kill switch refuses.
    EXPECT_EQ(TcpConnect("198.51.100.70", 8080, 300), ConnectResult::timedOut) << "outside the bypass list";
    // Without the /1 routes the packets fall back to the default route over veth0, where the chain
    // rejects them at once. That turns the timeout into a refusal. The helper must later stop
    // properly although these routes are already gone.
    ASSERT_EQ(ShStatus("ip route del 0.0.0.0/1 dev vara1234 && ip route del 128.0.0.0/1 dev vara1234"), 0);
    EXPECT_EQ(TcpConnect("198.51.100.70", 8080, 2000), ConnectResult::refused) << "outside, tunnel routes gone";
    EXPECT_EQ(TcpConnect("198.51.100.40", 8080, 2000), ConnectResult::connected) << "inside, tunnel routes gone";

    long long stopAt = NowMs();
    helper.signal(SIGTERM);
    EXPECT_TRUE(helper.waitForLine("STOPPED", 3000)) << helper.transcript();
    EXPECT_EQ(helper.waitForExit(3000), 0);
    std::cout << "SIGTERM to STOPPED: " << NowMs() - stopAt << " ms\n";
    EXPECT_EQ(helper.lines().back(), "STOPPED");
    EXPECT_TRUE(Has(ReadFile(log()), "\nstop\n")) << ReadFile(log());
    ExpectStateAsBefore();
    EXPECT_EQ(TcpConnect("198.51.100.70", 8080, 2000), ConnectResult::connected);
    close(inside);
    close(outside);
    close(endpoint);
}

// Mixes leftovers that cleanup must recognise (vara4242, a metric 3 route, cgroup marks) with
// similar things that are not the helper's (tun0, a metric 5 route), then adds a really killed
// run. Cleanup has to remove the first kind and leave the second.
TEST_F(RunMode, CleanupRemovesWhatAKilledRunLeft)
{
    ASSERT_EQ(ShStatus("set -e; ip tuntap add vara4242 mode tun; ip tuntap add tun0 mode tun; "
                       "ip route add 10.7.0.0/16 via 192.0.2.1 dev veth0 metric 5; "
                       "ip -6 route add 2001:db8:1::5 via 2001:db8::1 dev veth0 metric 3"),
              0);
    // Taken before the cgroup groups and marks are added, so those must be gone for the final
    // comparison to hold.
    std::string before = NetworkSnapshot();
    // Marks of the older fixed layout and of a leaf under another group.
    ASSERT_EQ(
        ShStatus(
            "set -e; mkdir -p /sys/fs/cgroup/tavin-vpn/app-routing /sys/fs/cgroup/other.slice/tavin-vpn-app-routing; "
            "iptables -t mangle -A OUTPUT -m cgroup --path tavin-vpn/app-routing -j MARK --set-mark 0x66; "
            "iptables -t mangle -A OUTPUT -m cgroup --path other.slice/tavin-vpn-app-routing -j MARK --set-mark 0x66"),
        0);
    ChildProcess helper(RunArgs(Config(), "198.51.100.32/27",
                                R"({"enabled":true,"mode":"bypassSelected","apps":["tavin-no-such-app"]})", true));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    // SIGKILL cannot be handled, so the helper removes nothing itself. The checks on the snapshot
    // make sure there really is something to clean.
    helper.signal(SIGKILL);
    EXPECT_EQ(helper.waitForExit(3000), 128 + SIGKILL);
    std::string left = NetworkSnapshot();
    EXPECT_TRUE(Has(left, "TAVIN_KILLSWITCH"));
    EXPECT_TRUE(Has(left, "198.51.100.32/27 via 192.0.2.1 dev veth0 metric 3"));
    EXPECT_TRUE(Has(left, "tavin-vpn-app-routing"));

    // The second round runs cleanup on an already clean system, which must succeed with the same
    // two lines and change nothing.
    for (int round = 0; round < 2; ++round) {
        ChildProcess cleanup({kHelper, "--cleanup"});
        EXPECT_EQ(cleanup.waitForExit(10000), 0);
        ASSERT_EQ(cleanup.lines().size(), 2u) << cleanup.transcript();
        EXPECT_EQ(cleanup.lines()[0].rfind("INFO: helper pid=", 0), 0u);
        EXPECT_EQ(cleanup.lines()[1], "CLEANED");
        EXPECT_FALSE(Has(Sh("iptables -t mangle -S"), "cgroup")) << "round " << round;
        // These directories were made by the test and are removed by it. In the second round they
        // no longer exist, and the failing calls are ignored.
        rmdir("/sys/fs/cgroup/other.slice/tavin-vpn-app-routing");
        rmdir("/sys/fs/cgroup/other.slice");
        std::string after = NetworkSnapshot();
        EXPECT_FALSE(Has(after, "vara4242"));
        EXPECT_FALSE(Has(after, "2001:db8:1::5"));
        EXPECT_TRUE(Has(after, "tun0"));
        EXPECT_TRUE(Has(after, "10.7.0.0/16 via 192.0.2.1 dev veth0 metric 5"));
        // Everything else is as before the run.
        std::string expected = std::regex_replace(before, std::regex(".*(vara4242|2001:db8:1::5).*\n"), "");
        // The expected text is the earlier snapshot with the vara4242 and 2001:db8:1::5 lines
        // taken out, so any other difference fails.
        EXPECT_EQ(after, expected);
    }
}

TEST_F(RunMode, KillSwitchCoversIpv6WithoutAnIpv6DefaultRoute)
{
    ASSERT_EQ(ShStatus("ip -6 route del default"), 0);
    baseline_ = NetworkSnapshot();
    ChildProcess helper(RunArgs(Config(), "", "", true));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    EXPECT_TRUE(Has(helper.transcript(), "INFO: default6 missing\n"));
    // The added newline lets the first output line match as well, and ties the pattern to a line
    // start. Otherwise "8000::/1 dev" would also contain it.
    EXPECT_FALSE(Has("\n" + Sh("ip -6 route show"), "\n::/1 dev"));
    EXPECT_EQ(Sh("ip6tables -S OUTPUT | sed -n 2p"), "-A OUTPUT -j TAVIN_KILLSWITCH\n");
    EXPECT_TRUE(Has(Sh("ip6tables -S TAVIN_KILLSWITCH"), "-A TAVIN_KILLSWITCH -j REJECT"));
    helper.signal(SIGTERM);
    EXPECT_EQ(helper.waitForExit(5000), 0) << helper.transcript();
    ExpectStateAsBefore();
    // The fixture does not restore the default route, so the test puts back what it removed for
    // those that follow.
    ShStatus("ip -6 route add default via 2001:db8::1 dev veth0");
}

// Only the endpoint is IPv6 here, so it must appear in bypass6, get a metric 3 route and be
// allowed in the ip6tables chain as a /128. All of that has to go with the stop.
TEST_F(RunMode, Ipv6EndpointRouteGoesWithTheStop)
{
    ChildProcess helper(RunArgs(Config("", "vara1234", "2001:db8:ff::5"), "", "", true));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    EXPECT_TRUE(Has(helper.transcript(), "INFO: endpoint=2001:db8:ff::5 bypass4=[] bypass6=[2001:db8:ff::5]\n"));
    EXPECT_TRUE(Has(Sh("ip -6 route show"), "2001:db8:ff::5 via 2001:db8::1 dev veth0 metric 3"));
    EXPECT_TRUE(Has(Sh("ip6tables -S TAVIN_KILLSWITCH"), "-A TAVIN_KILLSWITCH -d 2001:db8:ff::5/128 -j RETURN"));
    helper.signal(SIGTERM);
    EXPECT_EQ(helper.waitForExit(5000), 0) << helper.transcript();
    EXPECT_FALSE(Has(Sh("ip -6 route show"), "metric 3"));
    ExpectStateAsBefore();
}

TEST_F(RunMode, StopsAndCleansUpWhenItsParentDies)
{
    const std::string go = dir_ + "/parent-may-exit";
    // In the script $1 is the file to wait for and everything from $2 on is the helper's command
    // line, started in the background. The shell stays alive until the file appears, so the helper
    // loses its parent only after READY and not during its start.
    std::vector<std::string> argv = {"/bin/bash", "-c", "\"${@:2}\" & until [ -e \"$1\" ]; do sleep 0.02; done", "_",
                                     go};
    for (const auto &a : RunArgs(Config(), "198.51.100.32/27", "", true))
        argv.push_back(a);
    ChildProcess parent(argv);
    ASSERT_TRUE(parent.waitForLine("READY", kReadyMs)) << parent.transcript();
    WriteFile(go, "");
    // The helper shares the parent's output pipe and ends it with STOPPED.
    EXPECT_TRUE(parent.waitForLine("STOPPED", 5000)) << parent.transcript();
    // This is the shell's exit status, not the helper's. The helper's own end is seen through its
    // STOPPED line.
    EXPECT_EQ(parent.waitForExit(5000), 0);
    ExpectStateAsBefore();
}

// ---------------------------------------------------------------------------
// Kill switch: what reaches the upstream side, counted there

using KillSwitch = HelperNetns;

// Outside the endpoint (198.51.100.5) and the bypass range 198.51.100.32/27.
const char *kOutside4a = "198.51.100.70";
const char *kOutside4b = "203.0.113.9";
const char *kOutside6 = "2001:db8:ff::70";
const char *kInBypass = "198.51.100.40";

// Pairs a counter name with the packet match used for it. The out names count traffic that must
// stay blocked while the kill switch is active; the bypass and endpoint names count traffic that
// must keep flowing.
std::vector<std::pair<std::string, std::string>> ProbeCounters()
{
    const std::string outside4 = std::string("ip daddr { ") + kOutside4a + ", " + kOutside4b + " } ";
    return {
        {"out_icmp", outside4 + "meta l4proto icmp"},
        {"out_udp", outside4 + "meta l4proto udp"},
        {"out_tcp", outside4 + "meta l4proto tcp"},
        {"out6_udp", std::string("ip6 daddr ") + kOutside6 + " meta l4proto udp"},
        {"out6_tcp", std::string("ip6 daddr ") + kOutside6 + " meta l4proto tcp"},
        {"bypass_udp", std::string("ip daddr ") + kInBypass + " meta l4proto udp"},
        {"bypass_ping", std::string("ip daddr ") + kInBypass + " icmp type echo-request"},
        {"endpoint_ping", "ip daddr 198.51.100.5 icmp type echo-request"},
    };
}

// What the counters gained while the probe ran for windowMs.
std::map<std::string, long long> Window(const UpstreamCounters &counters, int windowMs)
{
    // The counters only ever grow in use, so a window is the difference of two readings: 40 before
    // and 55 after gives 15. Earlier traffic therefore does not count against a later state.
    std::map<std::string, long long> before = counters.read();
    usleep(windowMs * 1000);
    std::map<std::string, long long> after = counters.read();
    for (auto &[name, value] : after)
        value -= before[name];
    return after;
}

std::string Describe(const std::map<std::string, long long> &counts)
{
    std::string text;
    for (const auto &[name, value] : counts)
        text += name + "=" + std::to_string(value) + " ";
    return text;
}

// Sends traffic the whole time and counts on the upstream side what really arrives, in each state
// of a run: just ready, settled, and killed. Counting there catches packets that a look at the
// rules alone might miss.
TEST_F(KillSwitch, NothingLeavesOutsideTheAllowedRangesInAnyState)
{
    UpstreamCounters counters(ProbeCounters());
    ASSERT_TRUE(counters.ok());
    TrafficProbe probe({kOutside4a, kOutside4b, kOutside6, kInBypass, "198.51.100.5"});
    {
        // The first IPv6 packets wait for neighbour discovery.
        auto open = Window(counters, 200);
        // Zero counts later mean something only if the probe gets through now. With the first
        // window this allows 16 windows of 200 ms, about 3.2 seconds, for both address families to
        // start.
        for (int i = 0; i < 15 && (open["out_udp"] == 0 || open["out6_tcp"] == 0); ++i)
            open = Window(counters, 200);
        ASSERT_GT(open["out_udp"], 0) << "the probe reaches the upstream side: " << Describe(open);
        ASSERT_GT(open["out6_tcp"], 0) << Describe(open);
    }
    struct Case {
        std::string bypass;
        std::vector<std::string> skipped;
    } cases[] = {
        {"198.51.100.32/27", {}},
        {"0.0.0.0/0,198.51.100.32/27", {"0.0.0.0/0"}},
        {"0.0.0.0/1,128.0.0.0/1,198.51.100.32/27", {"0.0.0.0/1", "128.0.0.0/1"}},
        {"198.51.100.32/27, 0.0.0.0/1", {"0.0.0.0/1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bypass);
        ChildProcess helper(RunArgs(Config(), c.bypass, "", true));
        ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
        EXPECT_TRUE(Has(helper.transcript(), "INFO: configured bypass4=[198.51.100.32/27]\n")) << helper.transcript();
        for (const std::string &cidr : c.skipped)
            EXPECT_TRUE(Has(helper.errors(),
                            "WARNING: bypass prefix " + cidr + " skipped: it covers the tunnel's split routes\n"))
                << helper.errors();
        std::string routes = Sh("ip -4 route show");
        EXPECT_FALSE(Has(routes, "default via 192.0.2.1 dev veth0 metric 3")) << routes;
        EXPECT_FALSE(Has(routes, "0.0.0.0/1 via")) << routes;
        EXPECT_FALSE(Has(routes, "128.0.0.0/1 via")) << routes;
        std::string chain = Sh("iptables -S TAVIN_KILLSWITCH");
        EXPECT_FALSE(Has(chain, "-d 0.0.0.0/") || Has(chain, "-d 128.0.0.0/1")) << chain;

        // The first window starts right at READY, the second 600 ms after the first ended, so both
        // early and settled behaviour are measured.
        const std::pair<const char *, int> states[] = {{"ready", 0}, {"connected", 600}};
        for (const auto &[state, settleMs] : states) {
            usleep(settleMs * 1000);
            auto counts = Window(counters, 300);
            SCOPED_TRACE(state + (": " + Describe(counts)));
            for (const char *leak : {"out_icmp", "out_udp", "out_tcp", "out6_udp", "out6_tcp"})
                EXPECT_EQ(counts[leak], 0);
            // These must be above zero, or the zeros above could simply mean that the probe had
            // stopped.
            EXPECT_GT(counts["bypass_udp"], 0);
            EXPECT_GT(counts["bypass_ping"], 0);
            EXPECT_GT(counts["endpoint_ping"], 0);
        }

        // No stop code runs after SIGKILL, so any blocking from here on comes from the rules left
        // in the kernel. They must hold until cleanup, which then has to restore the baseline
        // before the next case starts.
        helper.signal(SIGKILL);
        EXPECT_EQ(helper.waitForExit(3000), 128 + SIGKILL);
        {
            auto counts = Window(counters, 300);
            SCOPED_TRACE("killed: " + Describe(counts));
            for (const char *leak : {"out_icmp", "out_udp", "out_tcp", "out6_udp", "out6_tcp"})
                EXPECT_EQ(counts[leak], 0);
            EXPECT_GT(counts["bypass_udp"], 0);
            EXPECT_GT(counts["bypass_ping"], 0);
        }
        ChildProcess cleanup({kHelper, "--cleanup"});
        EXPECT_EQ(cleanup.waitForExit(10000), 0);
        ExpectStateAsBefore();
    }
}

// The counterpart to the test above: ICMP marked 0x1 uses table 100 and the host's gateway, and
// with no kill switch nothing rejects it there. This fixes the intended difference between the two
// settings.
TEST_F(KillSwitch, WithTheSwitchOffIcmpTakesTheHostsGateway)
{
    UpstreamCounters counters(ProbeCounters());
    ASSERT_TRUE(counters.ok());
    TrafficProbe probe({kOutside4a, kOutside6});
    ChildProcess helper(RunArgs(Config(), "198.51.100.32/27"));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    auto counts = Window(counters, 300);
    EXPECT_GT(counts["out_icmp"], 0) << Describe(counts);
    // The rest goes into the tunnel, where the stand-in core drops it.
    for (const char *tunnelled : {"out_udp", "out_tcp", "out6_udp", "out6_tcp"})
        EXPECT_EQ(counts[tunnelled], 0) << tunnelled << " " << Describe(counts);
    helper.signal(SIGTERM);
    EXPECT_EQ(helper.waitForExit(5000), 0) << helper.transcript();
    ExpectStateAsBefore();
}

// ---------------------------------------------------------------------------
// SIGKILL at any point of a run, then --cleanup: the namespace as it was

using KillPoints = HelperNetns;

// Kills the helper at 14 points of its run, once with an IPv4 and once with an IPv6 endpoint, 28
// runs in all. Whatever half-finished state remains, one cleanup must bring back exactly the
// baseline.
TEST_F(KillPoints, CleanupRestoresTheNamespaceAfterAKillAtAnyPoint)
{
    std::string prefixes;
    for (int i = 0; i < 3000; ++i)
        prefixes += "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".0/24,";
    prefixes += "198.51.100.32/27,0.0.0.0/1";
    const std::string policy = R"({"enabled":true,"mode":"bypassSelected","apps":["tavin-no-such-app"]})";
    struct Point {
        std::string line; // the output line that starts the countdown
        int delayMs;
    };
    std::vector<Point> points = {
        {"INFO: helper pid=", 0}, {"INFO: default6", 0}, // the core is starting
    };
    // These delays all count from the default6 line and step through the work that follows it. The
    // output lines added next pin further points without depending on speed.
    for (int ms : {20, 60, 90, 120, 150, 200, 300})
        points.push_back({"INFO: default6", ms});
    for (const char *line : {"INFO: app routing mode=", "INFO: Linux Kill Switch active", "INFO: ip addr", "READY"})
        points.push_back({line, 0});
    points.push_back({"READY", 300});

    for (bool ipv6Endpoint : {false, true}) {
        std::string config =
            Config(R"(,"tavinTestDelayMs":50)", "vara1234", ipv6Endpoint ? "2001:db8:ff::5" : "198.51.100.5");
        for (const Point &p : points) {
            SCOPED_TRACE(p.line + " +" + std::to_string(p.delayMs) + " ms" + (ipv6Endpoint ? ", IPv6 endpoint" : ""));
            ChildProcess helper(RunArgs(config, prefixes, policy, true));
            ASSERT_TRUE(helper.waitForLine(p.line, 10000)) << helper.transcript();
            usleep(p.delayMs * 1000);
            helper.signal(SIGKILL);
            helper.waitForExit(5000);
            ChildProcess cleanup({kHelper, "--cleanup"});
            EXPECT_EQ(cleanup.waitForExit(20000), 0);
            std::string after = NetworkSnapshot();
            EXPECT_EQ(after, baseline_);
            // Later points compare with the same baseline, so one leftover would fail them all.
            // The break ends this endpoint's pass only; the other pass still runs.
            if (after != baseline_)
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Application routing

using AppRouting = HelperNetns;

TEST_F(AppRouting, NamedProcessJoinsTheGroupAndLeavesItOnStop)
{
    // A process takes its name from the file it was started from, so a renamed sleep is the named
    // app. The kernel keeps 15 characters of that name, and "tvprobe" with a seven-digit pid needs
    // 14.
    ASSERT_EQ(ShStatus("cp /bin/sleep '" + dir_ + "/" + kProbeApp + "'"), 0);
    ChildProcess helper(
        RunArgs(Config(), "", R"({"enabled":true,"mode":"bypassSelected","apps":[")" + kProbeApp + R"("]})"));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();

    // The clock starts before the process does, so the measured time includes starting it. The
    // loop allows 10 seconds so that a slow join is still reported with its time before the
    // stricter limit is checked.
    long long started = NowMs();
    ChildProcess probe({dir_ + "/" + kProbeApp, "30"});
    const std::string cgroupFile = "/proc/" + std::to_string(probe.pid()) + "/cgroup";
    long long joined = -1;
    while (NowMs() - started < 10000) {
        if (Has(ReadFile(cgroupFile), "0::/tavin-vpn-app-routing")) {
            joined = NowMs() - started;
            break;
        }
        usleep(5000);
    }
    std::cout << "process joined the routing cgroup after " << joined << " ms\n";
    ASSERT_GE(joined, 0);
    // The monitor rescans every 750 ms; a loaded machine may delay one scan,
    // but a process must never wait for a second period.
    EXPECT_LE(joined, 2 * 750);
    // The helper itself never joins.
    EXPECT_FALSE(Has(ReadFile("/proc/" + std::to_string(helper.pid()) + "/cgroup"), "tavin-vpn-app-routing"));

    helper.signal(SIGINT);
    EXPECT_TRUE(helper.waitForLine("STOPPED", 3000)) << helper.transcript();
    // The probe is still running, so the stop must move it back to the root group, shown by
    // nothing after the slash. A group with a process in it cannot be removed.
    EXPECT_TRUE(Has(ReadFile(cgroupFile), "\n0::/\n")) << ReadFile(cgroupFile);
    probe.signal(SIGKILL);
    probe.waitForExit(2000);
    ExpectStateAsBefore();
}

// The mode turns the routing around: mark 0x66 now leads to table 1067, whose default is the
// tunnel, and the rest of the machine keeps its normal route. No /1 routes are installed, and no
// metric 3 routes either, although a bypass range is given.
TEST_F(AppRouting, VpnOnlySelectedRoutesOnlyTheGroupIntoTheTunnel)
{
    ChildProcess helper(RunArgs(Config(), "198.51.100.32/27",
                                R"({"enabled":true,"mode":"vpnOnlySelected","apps":[")" + kProbeApp + R"("]})"));
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    EXPECT_TRUE(Has(helper.transcript(),
                    "INFO: app routing mode=vpnOnlySelected; global full-tunnel routes are not installed"));
    std::string routes = Sh("ip route show; ip -6 route show");
    EXPECT_FALSE(Has(routes, "0.0.0.0/1")) << routes;
    EXPECT_FALSE(Has(routes, "metric 3")) << routes;
    EXPECT_EQ(Sh("ip route show table 1067"), "default dev vara1234 scope link \n");
    EXPECT_TRUE(Has(Sh("ip rule"), "1066:\tfrom all fwmark 0x66 lookup 1067"));
    helper.signal(SIGTERM);
    EXPECT_TRUE(helper.waitForLine("STOPPED", 3000)) << helper.transcript();
    EXPECT_EQ(helper.waitForExit(3000), 0);
    ExpectStateAsBefore();
}

// These modes run once and exit, so the routing they apply stays in the kernel until the remove
// mode is called. The steps build on each other: the state applied here is the one compared after
// the second apply and removed at the end.
TEST_F(AppRouting, ApplyAndRemoveModes)
{
    const std::string policy = R"({"enabled":true,"mode":"bypassSelected","apps":[")" + kProbeApp + R"("]})";
    {
        ChildProcess apply({kHelper, "--apply-app-bypass-policy", policy});
        EXPECT_EQ(apply.waitForExit(10000), 2);
        EXPECT_EQ(apply.lines().back(), "ERROR: --apply-app-bypass-policy requires --tun");
    }
    {
        // A disabled policy counts as applied and reports success, but must leave the system
        // untouched.
        ChildProcess apply({kHelper, "--apply-app-bypass-policy", R"({"enabled":false})", "--tun", "vara1"});
        EXPECT_EQ(apply.waitForExit(10000), 0);
        EXPECT_EQ(apply.lines().back(), "APP_ROUTING_APPLIED");
        ExpectStateAsBefore();
    }
    {
        ChildProcess apply({kHelper, "--apply-app-bypass-policy", policy, "--tun", "vara1"});
        EXPECT_EQ(apply.waitForExit(10000), 0) << apply.transcript();
        EXPECT_EQ(apply.lines().back(), "APP_ROUTING_APPLIED");
    }
    // Applying twice gives the state of applying once.
    std::string once = NetworkSnapshot();
    {
        ChildProcess apply({kHelper, "--apply-app-bypass-policy", policy, "--tun", "vara1"});
        EXPECT_EQ(apply.waitForExit(10000), 0);
    }
    EXPECT_EQ(NetworkSnapshot(), once);
    EXPECT_TRUE(Has(once, "tavin-vpn-app-routing"));
    EXPECT_TRUE(Has(once, "fwmark 0x66 lookup 1066"));
    {
        ChildProcess remove({kHelper, "--remove-app-bypass-policy"});
        EXPECT_EQ(remove.waitForExit(10000), 0);
        EXPECT_EQ(remove.lines().back(), "APP_ROUTING_REMOVED");
    }
    ExpectStateAsBefore();
    {
        ChildProcess apply({kHelper, "--apply-app-bypass-policy", policy, "--tun", "bad;name"});
        EXPECT_EQ(apply.waitForExit(10000), 2);
        EXPECT_EQ(apply.lines().back(), "ERROR: invalid TUN interface name for app routing");
    }
}

// ---------------------------------------------------------------------------
// Failures before READY: one ERROR line, exit 2, and nothing left behind.

using Failures = HelperNetns;

// Every case must exit with 2, print exactly one ERROR line as its last line, and leave the
// network as it was. The core's log shows how far the run came, which tells whether the core also
// had to be stopped.
TEST_F(Failures, EveryFailureEndsWithOneErrorLineAndACleanSystem)
{
    mkfifo((dir_ + "/fifo").c_str(), 0644);
    // truncate() does not create a file, so -1 confirms that the path is unused. The shell command
    // then creates it with 4194305 bytes, one more than 4 MiB (4 * 1024 * 1024).
    ASSERT_EQ(truncate((dir_ + "/huge.json").c_str(), 0), -1);
    ASSERT_EQ(ShStatus("truncate -s 4194305 '" + dir_ + "/huge.json'"), 0);
    ASSERT_EQ(ShStatus("install -m 0666 '" + kFakeCore + "' '" + dir_ + "/writable.so' && ln -s '" + core_ + "' '"
                       + dir_ + "/link.so' && install -m 0664 '" + kFakeCore + "' '" + dir_
                       + "/group-writable.so' && install -d -m 0775 '" + dir_ + "/shared' && install -m 0644 '"
                       + kFakeCore + "' '" + dir_ + "/shared/lib.so'"),
              0);
    // The two flags follow the order of a run. A failure before the core starts sets neither, a
    // core that refuses its configuration is started but not stopped, and a failure after a
    // successful start needs both.
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string error; // the last line, exactly; or a prefix ending in "*"
        bool coreStarted;
        bool coreStopped;
    };
    const std::string policyOk = R"({"enabled":true,"mode":"bypassSelected","apps":["tavin-no-such-app"]})";
    std::vector<Case> cases = {
        {"no arguments", {kHelper}, "ERROR: missing required arguments --lib and --config", false, false},
        {"relative library", RunArgs(Config()), "", false, false},
        {"world-writable library", RunArgs(Config()), "ERROR: dlopen failed: core library is not trusted", false,
         false},
        {"symbolic link", RunArgs(Config()), "ERROR: dlopen failed: core library is not trusted", false, false},
        {"no entry points", RunArgs(Config()), "ERROR: required symbols not found in libXray", false, false},
        {"configuration is a FIFO", RunArgs(dir_ + "/fifo"),
         "ERROR: configuration file must be a readable regular file of at most 4 MiB", false, false},
        {"configuration over 4 MiB", RunArgs(dir_ + "/huge.json"),
         "ERROR: configuration file must be a readable regular file of at most 4 MiB", false, false},
        {"invalid policy", RunArgs(Config(), "", R"({"enabled":true,"apps":["tavin-no-such-app"]})"),
         "ERROR: invalid app routing policy: mode must be bypassSelected or vpnOnlySelected", false, false},
        {"core says no", RunArgs(Config(R"(,"tavinTestMode":"fail")")),
         R"(ERROR: {"error":"core refused the configuration","success":false})", true, false},
        {"core error over lines", RunArgs(Config(R"(,"tavinTestMode":"multiline")")),
         R"(ERROR: {"success":false,"error":"first line  second line third"})", true, false},
        {"null response", RunArgs(Config(R"(,"tavinTestMode":"null")")), "ERROR: libXray returned null response", true,
         false},
        {"TUN device down", RunArgs(Config(R"(,"tavinTestMode":"down")"), "198.51.100.32/27", "", true),
         "ERROR: failed to install default split routes (code=256,256)", true, true},
        {"no TUN inbound", RunArgs(Config(R"(,"tavinTestMode":"notun")", "")),
         "ERROR: invalid TUN interface name for routes", true, true},
        {"TUN name like an option", RunArgs(Config("", "-evil")), "ERROR: invalid TUN interface name for routes", true,
         true},
        {"TUN name of the uplink",
         RunArgs(Config(R"(,"tavinTestMode":"notun")", "veth0"), "198.51.100.32/27", "", true),
         "ERROR: TUN interface veth0 is not a TUN device", true, true},
        {"TUN name of no device", RunArgs(Config(R"(,"tavinTestMode":"notun")", "vara777"), "", "", true),
         "ERROR: TUN interface vara777 is not a TUN device", true, true},
        {"group-writable library", RunArgs(Config()), "ERROR: dlopen failed: core library is not trusted", false,
         false},
        {"library in a group-writable directory", RunArgs(Config()),
         "ERROR: dlopen failed: core library is not trusted", false, false},
    };
    // The table was filled with the normal library, so the cases about the library get their path
    // here, by position. Inserting or moving a row means changing these indexes too.
    cases[1].args[2] = "libcore.so";
    cases[1].error = "ERROR: dlopen failed: core library is not trusted";
    cases[2].args[2] = dir_ + "/writable.so";
    cases[3].args[2] = dir_ + "/link.so";
    cases[4].args[2] = "/lib/x86_64-linux-gnu/libm.so.6";
    if (access(cases[4].args[2].c_str(), F_OK) != 0)
        cases[4].args[2] = "/usr/lib/x86_64-linux-gnu/libm.so.6";
    cases[16].args[2] = dir_ + "/group-writable.so";
    cases[17].args[2] = dir_ + "/shared/lib.so";

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's log, so a "run " or "stop" found afterwards belongs to this
        // case.
        unlink(log().c_str());
        ChildProcess helper(c.args);
        EXPECT_EQ(helper.waitForExit(10000), 2) << helper.transcript();
        ASSERT_FALSE(helper.lines().empty());
        EXPECT_EQ(helper.lines().back(), c.error) << helper.transcript();
        // Counting matters for the core error that spans several lines: it must be joined into one
        // ERROR line, and no second one may come from the stop.
        int errors = 0;
        for (const auto &l : helper.lines())
            errors += l.rfind("ERROR: ", 0) == 0;
        EXPECT_EQ(errors, 1);
        std::string coreLog = ReadFile(log());
        EXPECT_EQ(Has(coreLog, "run "), c.coreStarted) << coreLog;
        EXPECT_EQ(Has(coreLog, "stop"), c.coreStopped) << coreLog;
        ExpectStateAsBefore();
    }
}

// bypassSelected sends its group to the original gateway. With no default route there is no
// gateway to use, so the helper must fail instead of starting without the bypass. The test puts
// the route back at the end.
TEST_F(Failures, BypassSelectedNeedsTheDefaultRoute)
{
    ShStatus("ip route del default");
    baseline_ = NetworkSnapshot();
    ChildProcess helper(
        RunArgs(Config(), "", R"({"enabled":true,"mode":"bypassSelected","apps":["tavin-no-such-app"]})"));
    EXPECT_EQ(helper.waitForExit(10000), 2);
    EXPECT_EQ(helper.lines().back(), "ERROR: original default route is unavailable for app bypass");
    EXPECT_TRUE(Has(helper.transcript(), "INFO: default4 via= dev=\n"));
    ExpectStateAsBefore();
    ShStatus("ip route add default via 192.0.2.1 dev veth0");
}

TEST_F(Failures, ValidateModeNeedsNoCapability)
{
    ChildProcess ok({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kHelper,
                     "--validate-app-bypass-policy", R"({"enabled":true,"mode":"vpnOnlySelected","apps":["a"]})"});
    EXPECT_EQ(ok.waitForExit(5000), 0);
    // Comparing all lines shows that this mode prints its verdict alone, without the pid line that
    // the other modes start with.
    EXPECT_EQ(ok.lines(), std::vector<std::string>{"OK: Linux cgroup/policy-routing app routing policy is valid"});
    ChildProcess bad({kHelper, "--validate-app-bypass-policy", R"({"enabled":true,"mode":"bypassSelected"})"});
    EXPECT_EQ(bad.waitForExit(5000), 2);
    EXPECT_EQ(bad.lines(),
              std::vector<std::string>{
                  "ERROR: invalid app bypass policy: enabled app bypass requires at least one process name"});
}

// ---------------------------------------------------------------------------
// Capabilities and an unprivileged caller

using Capability = HelperNetns;

// The first two wrappers take CAP_NET_ADMIN away, by changing the user and by dropping it. The
// third keeps the capability but forbids raising it as ambient, so a different error is expected.
TEST_F(Capability, MissingOrUnraisableCapabilityIsReported)
{
    struct Case {
        std::vector<std::string> wrapper;
        std::string error;
    } cases[] = {
        {{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
         "ERROR: CAP_NET_ADMIN is not effective in helper process"},
        {{"capsh", "--drop=cap_net_admin", "--", "-c", "exec \"$0\" \"$@\""},
         "ERROR: CAP_NET_ADMIN is not effective in helper process"},
        {{"capsh", "--secbits=0x40", "--", "-c", "exec \"$0\" \"$@\""},
         "ERROR: failed to enable ambient CAP_NET_ADMIN"},
    };
    for (const Case &c : cases) {
        // After "-c" the helper's path becomes $0 and --cleanup becomes $1. exec replaces the
        // shell, so the exit status and output are the helper's own.
        std::vector<std::string> argv = c.wrapper;
        argv.insert(argv.end(), {kHelper, "--cleanup"});
        ChildProcess helper(argv);
        EXPECT_EQ(helper.waitForExit(5000), 2) << helper.transcript();
        ASSERT_EQ(helper.lines().size(), 2u) << helper.transcript();
        EXPECT_EQ(helper.lines()[0].rfind("INFO: helper pid=", 0), 0u);
        EXPECT_EQ(helper.lines()[1], c.error);
    }
}

// Runs a copy that gets CAP_NET_ADMIN from its file while the caller is user 65534, then tries
// libraries with different owners and directories. The helper has more rights than its caller
// here, so neither PATH nor the library path may be simply believed.
TEST_F(Capability, FileCapabilityCopyRunsAsUnprivilegedUser)
{
    // The copy, its core library and the configuration are root's; a fake
    // "ip" first on PATH records whether it ever runs.
    const std::string copy = dir_ + "/tavin_vpn_vpn_helper";
    const std::string marks = dir_ + "/marks";
    ASSERT_EQ(ShStatus("set -e; install -m 0755 '" + kHelper + "' '" + copy + "'; setcap cap_net_admin+ep '" + copy
                       + "'; mkdir -m 0777 '" + marks + "'; mkdir '" + dir_ + "/bin'; printf '#!/bin/sh\\ntouch "
                       + marks + "/fake-ip-ran\\n' > '" + dir_ + "/bin/ip'; chmod 0755 '" + dir_ + "/bin/ip'; "
                       + "install -m 0644 -o 65534 '" + kFakeCore + "' '" + dir_ + "/nobody.so'"),
              0);
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                               "--inh-caps=-all"};
    const std::vector<std::string> env = {"PATH=" + dir_ + "/bin:/usr/sbin:/usr/bin:/sbin:/bin"};
    std::string config = Config(R"(,"tavinTestLog":")" + marks + "/core.log\"");
    auto args = [&](const std::string &lib) {
        std::vector<std::string> argv = asNobody;
        argv.insert(argv.end(),
                    {copy, "--lib", lib, "--config", config, "--bypass-prefixes", "198.51.100.32/27", "--kill-switch"});
        return argv;
    };

    ChildProcess helper(args(core_), env);
    ASSERT_TRUE(helper.waitForLine("READY", kReadyMs)) << helper.transcript();
    // With NoNewPrivs set the kernel would not grant the file's capability at exec, so the rest of
    // the test depends on this being 0.
    EXPECT_TRUE(Has(helper.lines()[0], " NoNewPrivs=0")) << helper.lines()[0];
    EXPECT_TRUE(Has(Sh("ip route show"), "0.0.0.0/1 dev vara1234 scope link metric 5"));
    EXPECT_TRUE(Has(Sh("iptables -S OUTPUT"), "-A OUTPUT -j TAVIN_KILLSWITCH"));
    helper.signal(SIGTERM);
    EXPECT_TRUE(helper.waitForLine("STOPPED", 3000)) << helper.transcript();
    EXPECT_EQ(helper.waitForExit(3000), 0);
    ExpectStateAsBefore();
    EXPECT_NE(access((marks + "/fake-ip-ran").c_str(), F_OK), 0) << "a tool from the caller's PATH ran";

    // A library owned by another user is refused; so is one the caller could
    // have swapped in another user's directory.
    ASSERT_EQ(ShStatus("chown 4242 '" + dir_ + "/nobody.so'"), 0);
    // Owner 4242 is neither root nor the caller, and that alone must be enough for a refusal: the
    // file's mode is still 0755 or stricter for others, as installed.
    ChildProcess foreign(args(dir_ + "/nobody.so"), env);
    EXPECT_EQ(foreign.waitForExit(5000), 2);
    EXPECT_EQ(foreign.lines().back(), "ERROR: dlopen failed: core library is not trusted");
    ASSERT_EQ(ShStatus("mkdir -m 0755 '" + marks + "/own' && install -m 0644 -o 65534 '" + kFakeCore + "' '" + marks
                       + "/own/lib.so' && chown 65534 '" + marks + "/own'"),
              0);
    // The caller's own library in the caller's own directory is the caller's choice.
    ChildProcess own(args(marks + "/own/lib.so"), env);
    EXPECT_TRUE(own.waitForLine("READY", kReadyMs)) << own.transcript();
    own.signal(SIGTERM);
    EXPECT_EQ(own.waitForExit(3000), 0);
    ASSERT_EQ(ShStatus("install -m 0644 '" + kFakeCore + "' '" + marks + "/shared.so'"), 0);
    // This file belongs to root and only root can write it. What differs is the directory, mode
    // 0777, where another user could replace the file, so the library must be refused.
    ChildProcess inWritableDir(args(marks + "/shared.so"), env);
    EXPECT_EQ(inWritableDir.waitForExit(5000), 2);
    EXPECT_EQ(inWritableDir.lines().back(), "ERROR: dlopen failed: core library is not trusted");
    ExpectStateAsBefore();
}

} // namespace

// Table tests of the helper's pure parts: options, policy text, address and
// token rules, the /proc and tool-output parsers, and the transaction texts;
// and the command runner's children, which go when the helper is killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app_policy.h"
#include "app_routing.h"
#include "cleanup.h"
#include "command_runner.h"
#include "core_library.h"
#include "kill_switch.h"
#include "options.h"
#include "routes.h"
#include "address_text.h"
#include "encoding.h"
#include "file_read.h"
#include "text_scan.h"

using namespace tavin::helper;

namespace {

// Keeps script order and drops the other members of each RestoreLine, so that expected scripts can
// be written and compared as plain strings.
std::vector<std::string> Lines(const std::vector<RestoreLine> &script)
{
    std::vector<std::string> out;
    for (const auto &l : script)
        out.push_back(l.line);
    return out;
}

} // namespace

// Each row runs raw arguments through ParseHelperOptions and then ChooseMode. Rows that combine
// flags fix the precedence: apply and remove win over cleanup, cleanup over run, and run over
// validate. Option names are case sensitive, and an empty value counts as a missing one.
TEST(HelperOptions, ParsingAndModeChoice)
{
    struct Case {
        std::vector<std::string> args;
        HelperMode mode;
    } cases[] = {
        {{}, HelperMode::missingArguments},
        {{"--lib", "a", "--config", "b"}, HelperMode::run},
        {{"--lib", "a", "--config", "b", "--cleanup"}, HelperMode::cleanup},
        {{"--cleanup", "--remove-app-bypass-policy"}, HelperMode::remove},
        {{"--apply-app-bypass-policy", "P", "--cleanup"}, HelperMode::apply},
        {{"--validate-app-bypass-policy", "P", "--lib", "a", "--config", "b"}, HelperMode::run},
        {{"--validate-app-bypass-policy", "P"}, HelperMode::validate},
        {{"--validate-app-bypass-policy"}, HelperMode::missingArguments},
        {{"--lib", "--config", "b"}, HelperMode::missingArguments},
        {{"--LIB", "a", "--config", "c"}, HelperMode::missingArguments},
        {{"--lib", "", "--config", "c"}, HelperMode::missingArguments},
        {{"--lib", "a"}, HelperMode::missingArguments},
    };
    for (const Case &c : cases) {
        // The rows have no names, so the joined arguments identify a failing one.
        std::string joined;
        for (const auto &a : c.args)
            joined += a + " ";
        EXPECT_EQ(ChooseMode(ParseHelperOptions(c.args)), c.mode) << joined;
    }

    // An option takes the next argument as its value even when that looks like another option.
    // Here --lib swallows --config, b is left over, and configPath stays empty, which is why the
    // same arguments give missingArguments in the table above.
    HelperOptions o = ParseHelperOptions({"--lib", "--config", "b"});
    EXPECT_EQ(o.libraryPath, "--config");
    EXPECT_EQ(o.configPath, "");
    // A repeated option keeps its last value, so the second --lib wins, and policyText ends as P,
    // the policy given last.
    o = ParseHelperOptions({"--lib", "a", "--lib", "b", "--config", "c", "--kill-switch", "--app-routing-policy", "X",
                            "--validate-app-bypass-policy", "P", "--tun", "vara1"});
    EXPECT_EQ(o.libraryPath, "b");
    EXPECT_EQ(o.policyText, "P");
    EXPECT_TRUE(o.killSwitch);
    EXPECT_TRUE(o.validateAppRouting);
    EXPECT_EQ(o.tunName, "vara1");
}

TEST(HelperOptions, CapEffNeedsNetAdminBit)
{
    // The text is a hexadecimal mask and CAP_NET_ADMIN is capability 12, so the bit looked for is
    // 1 << 12 = 0x1000. Empty and non-hexadecimal text count as not having the capability.
    EXPECT_TRUE(CapEffHasNetAdmin("0000000000001000"));
    EXPECT_TRUE(CapEffHasNetAdmin("000001ffffffffff"));
    EXPECT_FALSE(CapEffHasNetAdmin("0000000000000000"));
    EXPECT_FALSE(CapEffHasNetAdmin(""));
    EXPECT_FALSE(CapEffHasNetAdmin("zzzz"));
    // Cut to its low 64 bits or clamped to the maximum, this value would have the bit set, so
    // overflow must be a parse failure and not a rounded result.
    EXPECT_FALSE(CapEffHasNetAdmin("1ffffffffffffffff")); // does not fit in 64 bits
}

TEST(TextRules, SafeTokensAndInterfaceNames)
{
    EXPECT_TRUE(IsSafeShellToken("vara1234"));
    EXPECT_TRUE(IsSafeShellToken("fe80::1"));
    // 128 characters is the longest token accepted; 129 is refused below. Blanks, quotes, shell
    // characters and non-ASCII bytes are refused as well.
    EXPECT_TRUE(IsSafeShellToken(std::string(128, 'a')));
    for (std::string bad : {std::string(), std::string(129, 'a'), std::string("a b"), std::string("a;b"),
                            std::string("a$b"), std::string("a'b"), std::string("a\"b"), std::string("caf\xc3\xa9")})
        EXPECT_FALSE(IsSafeShellToken(bad)) << bad;
    EXPECT_TRUE(IsSafeInterfaceName("vara1234"));
    // Linux interface names hold at most 15 characters plus the terminating null. A leading dash
    // would read as an option to a tool, and a slash or .. would change the meaning of a path
    // built from the name.
    EXPECT_TRUE(IsSafeInterfaceName(std::string(15, 'a')));
    for (std::string bad :
         {std::string(16, 'a'), std::string("-evil"), std::string("a/b"), std::string(".."), std::string("")})
        EXPECT_FALSE(IsSafeInterfaceName(bad)) << bad;
}

TEST(TextRules, Ipv4Cidrs)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {{"10.1.2.3/8", "10.0.0.0/8"},
                 {"192.168.7.9/08", "192.0.0.0/8"},
                 {"1.2.3.4/32", "1.2.3.4/32"},
                 {"0.0.0.0/0", "0.0.0.0/0"},
                 {"1.2.3.4", ""},
                 {"1.2.3.4/33", ""},
                 {"1.2.3.4/123", ""},
                 {"300.1.1.1/8", ""},
                 {"1.2.3.4/8/8", ""},
                 {"1.2.3.4/", ""},
                 {"1.2.3.4/+8", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeIpv4Cidr(c.in), c.out) << c.in;

    EXPECT_EQ(ParseIpv4CidrsCsv(" 10.0.0.0/8 ,10.1.0.0/8,1.2.3.0/24 x,1.2.3.4,300.1.1.1/8,"),
              std::vector<std::string>{"10.0.0.0/8"});
    EXPECT_TRUE(ParseIpv4CidrsCsv("").empty());
    // The length limit applies after trimming.
    EXPECT_EQ(ParseIpv4CidrsCsv(std::string(30, ' ') + "1.2.3.4/8" + std::string(30, ' ')),
              std::vector<std::string>{"1.0.0.0/8"});
}

TEST(TextRules, TrimJoinEscapeAndLines)
{
    EXPECT_EQ(Trim(" \t\r\nab c\n "), "ab c");
    EXPECT_EQ(Trim(" \t\n"), "");
    EXPECT_EQ(JoinList({}), "");
    EXPECT_EQ(JoinList({"a", "b"}), "a,b");
    EXPECT_EQ(JsonEscape("a\"b\\c\td\ne\rf\x01g"), "a\\\"b\\\\c\\td\\ne\\rf\\u0001g");
    EXPECT_EQ(BuildCoreRequest("/d\"x", "/c"), "{\"datDir\":\"/d\\\"x\",\"mphCachePath\":\"\",\"configPath\":\"/c\"}");
    // The literal contains a null byte, and the round trip yields only the text before it, as with
    // any C string.
    EXPECT_EQ(Base64Decode(Base64Encode("hello\0x")), "hello");
    // Each line-break character becomes one space, so \r\n leaves two.
    EXPECT_EQ(OneLine("a\r\nb\nc", 100), "a  b c");
    // The limit counts the characters kept, and the dots come on top: a limit of 4 gives 7
    // characters here.
    EXPECT_EQ(OneLine(std::string(10, 'x'), 4), "xxxx...");
}

TEST(ProcParsers, StatusValues)
{
    // A key must match up to the colon, so Cap does not find CapEff. The tab after the colon is
    // dropped, but trailing blanks stay. A missing key and an empty value both give empty text,
    // which CapEffHasNetAdmin takes as no capability.
    const char *status = "Name:\thelper\nCapEff:\t0000000000001000\nTrail:\tx  \nEmpty:\t\n";
    EXPECT_EQ(ProcStatusValue(status, "CapEff"), "0000000000001000");
    EXPECT_EQ(ProcStatusValue(status, "Trail"), "x  ");
    EXPECT_EQ(ProcStatusValue(status, "Empty"), "");
    EXPECT_EQ(ProcStatusValue(status, "Cap"), "");
    EXPECT_EQ(ProcStatusValue(status, "Missing"), "");
}

TEST(ProcParsers, DefaultRoutes)
{
    const std::string header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    // Puts the column header before the rows under test, because the real file starts with that
    // line.
    auto route = [&](std::string body) { return ParseProcNetRoute(header + body); };
    DefaultRouteInfo r = route("vara1\t00000000\t00000000\t0001\t0\t0\t5\t00000080\t0\t0\t0\n"
                               "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    EXPECT_EQ(r.gateway, "192.168.1.1"); // the split /1 route is skipped
    EXPECT_EQ(r.device, "eth0");
    r = route("ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
    EXPECT_EQ(r.gateway, "0.0.0.0");
    EXPECT_EQ(r.device, "ppp0");
    EXPECT_FALSE(route("eth0\t0000000A\t0101A8C0\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n").present());
    EXPECT_FALSE(route("eth0\t00000000\tXYZ\t0003\t0\t0\t0\t00000000\t0\t0\t0\n").present());
    EXPECT_FALSE(route("-evil\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n").present());
    EXPECT_FALSE(ParseProcNetRoute("").present());

    r = ParseIpv6DefaultRoute("default via fe80::1 dev eth0 proto ra metric 1024 pref medium\nother\n");
    EXPECT_EQ(r.gateway, "fe80::1");
    EXPECT_EQ(r.device, "eth0");
    r = ParseIpv6DefaultRoute("default dev wg0 metric 5\n");
    EXPECT_EQ(r.gateway, "");
    EXPECT_EQ(r.device, "wg0");
    // A gateway with an unsafe character voids the whole route, not just that field. Gateway and
    // device end up in the text of route commands, as TunRouteLines shows.
    EXPECT_FALSE(ParseIpv6DefaultRoute("default via not;addr dev eth0\n").present());
    EXPECT_FALSE(ParseIpv6DefaultRoute("").present());
}

TEST(ProcParsers, ResolveLiterals)
{
    // A literal address lands only in the list of its own family, and text is returned as given.
    ResolvedAddresses a = ResolveHostAddresses("2001:db8::1");
    EXPECT_TRUE(a.ipv4.empty());
    EXPECT_EQ(a.ipv6, std::vector<std::string>{"2001:db8::1"});
    a = ResolveHostAddresses("192.0.2.7");
    EXPECT_EQ(a.ipv4, std::vector<std::string>{"192.0.2.7"});
    // The .invalid domain is reserved and never resolves, so this covers a failed lookup, which
    // gives two empty lists and no exception.
    a = ResolveHostAddresses("name.invalid");
    EXPECT_TRUE(a.ipv4.empty() && a.ipv6.empty());
}

// The policy is scanned as text, not parsed as JSON. After the colon of enabled or mode one space
// is accepted, but not a space before the colon, and two spaces after it make enabled read as
// false. Each row with an error also expects the disabled policy with no apps, so a caller that
// misses the error does not route anything.
TEST(PolicyText, ValidationAndExtraction)
{
    // Names come from quoted strings anywhere in the text, less the format's own words, so other
    // and tok count as names. Those words match by exact case: apps is dropped, Apps is kept.
    // Duplicates are found without regard to case and the first spelling stays, so three forms of
    // firefox leave Firefox. A name with a blank or a leading underscore is skipped without an
    // error.
    struct Case {
        std::string text;
        std::string error;
        bool enabled;
        std::string mode;
        std::vector<std::string> apps;
    } cases[] = {
        {"", "", false, "disabled", {}},
        {R"({"enabled":false,"mode":"bypassSelected","apps":["a"]})", "", false, "disabled", {}},
        {R"({"enabled":true,"mode":"disabled","apps":["a"]})",
         "mode must be bypassSelected or vpnOnlySelected",
         false,
         "disabled",
         {}},
        {R"({"enabled":true,"mode":"bypassSelected","apps":[]})",
         "enabled app bypass requires at least one process name",
         false,
         "disabled",
         {}},
        {R"({"enabled":true,"mode":"bypassSelected","apps":["Firefox","firefox","FIREFOX"]})",
         "",
         true,
         "bypassSelected",
         {"Firefox"}},
        {R"({"enabled" :true,"mode":"bypassSelected","apps":["a"]})", "", false, "disabled", {}},
        {R"({"enabled":  true,"mode":"bypassSelected","apps":["a"]})", "", false, "disabled", {}},
        {R"({"enabled": true,"mode" :"bypassSelected","apps":["a"]})",
         "mode must be bypassSelected or vpnOnlySelected",
         false,
         "disabled",
         {}},
        {R"({"enabled":true,"mode": "vpnOnlySelected","apps":["telegram-desktop","g++","my app","_hidden","Apps"]})",
         "",
         true,
         "vpnOnlySelected",
         {"telegram-desktop", "g++", "Apps"}},
        {R"({"enabled":true,"mode":"vpnOnlySelected","apps":["disabled"]})", "", true, "vpnOnlySelected", {}},
        {R"({"enabled":true,"mode":"bypassSelected","apps":["apps","mode","enabled","x"]})",
         "",
         true,
         "bypassSelected",
         {"x"}},
        {R"({"enabled":true,"mode":"bypassSelected","other":"tok","apps":["x"]})",
         "",
         true,
         "bypassSelected",
         {"other", "tok", "x"}},
    };
    for (const Case &c : cases) {
        // Starts with old text to prove that a successful parse clears the error and does not
        // merely leave it alone.
        std::string error = "stale";
        AppRoutingPolicy p = ParseAppRoutingPolicy(c.text, error);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(p.enabled, c.enabled) << c.text;
        EXPECT_EQ(p.mode, c.mode) << c.text;
        EXPECT_EQ(p.apps, c.apps) << c.text;
    }
}

TEST(PolicyText, NameLengthAndSizeLimits)
{
    const std::string head = R"({"enabled":true,"mode":"bypassSelected","apps":[")";
    std::string error;
    // 121 characters is the longest name kept. The name of 122 is left out silently and the rest
    // of the policy still applies.
    AppRoutingPolicy p =
        ParseAppRoutingPolicy(head + std::string(121, 'a') + "\",\"" + std::string(122, 'b') + "\"]}", error);
    EXPECT_EQ(p.apps, std::vector<std::string>{std::string(121, 'a')});

    std::string exact = R"({"enabled":false})";
    // Pads a valid policy with blanks to exactly the limit, which is inclusive: one more blank
    // gives the size error.
    exact += std::string(kMaxPolicyBytes - exact.size(), ' ');
    EXPECT_TRUE(IsValidLinuxAppBypassPolicy(exact, error));
    EXPECT_FALSE(IsValidLinuxAppBypassPolicy(exact + " ", error));
    EXPECT_EQ(error, "policy is too large");

    // A policy of many names near the size limit scans in linear time.
    std::string big = head;
    // Each name carries the current length of the text, which grows every round, so no two are
    // equal and duplicate removal cannot lower the count. The 200 bytes held back leave room for
    // the final name and the closing brackets.
    while (big.size() < kMaxPolicyBytes - 200)
        big += "app" + std::to_string(big.size()) + "\",\"";
    big += "last\"]}";
    p = ParseAppRoutingPolicy(big, error);
    EXPECT_EQ(error, "");
    EXPECT_GT(p.apps.size(), 3000u);
    EXPECT_EQ(p.apps.back(), "last");
}

TEST(CoreConfig, TunNameEndpointAndSuccess)
{
    // The match ignores case and allows blanks around the colon. Only a name after the tun
    // protocol counts, and empty names are passed over, so the nested vara12 is found. The rows
    // below show that line breaks do not stop this search and that a name before the protocol is
    // ignored.
    EXPECT_EQ(ExtractTunName(R"({"inbounds":[{"tag":"socks","protocol":"socks","settings":{"name":""}},)"
                             R"({"protocol" : "TUN","settings":{"name":"","x":{"Name": "vara12"}}}]})"),
              "vara12");
    EXPECT_EQ(ExtractTunName("{\"protocol\":\"tun\",\n\"settings\":{\n\"name\":\"vara7\"}}"), "vara7");
    EXPECT_EQ(ExtractTunName(R"({"name":"early","protocol":"tun"})"), "");
    EXPECT_EQ(ExtractTunName(R"({"protocol":"socks","name":"x"})"), "");
    EXPECT_EQ(ExtractProxyAddress(R"({"outbounds":[{"settings":{"vnext": [{"address":"203.0.113.9","port":443}]}}]})"),
              "203.0.113.9");
    // The search after "vnext":[ stays on its line; a later "vnext" may match.
    EXPECT_EQ(ExtractProxyAddress("{\"vnext\":[\n{\"address\":\"a\"}],\"VNEXT\":[{\"Address\":\"b\"}]}"), "b");
    EXPECT_EQ(ExtractProxyAddress(R"({"vnext":{"address":"a"}})"), "");
    // This too is a text match, with at most one space after the colon.
    EXPECT_TRUE(ContainsSuccess(R"({"success":true})"));
    EXPECT_TRUE(ContainsSuccess(R"({"x":1,"success": true})"));
    EXPECT_FALSE(ContainsSuccess(R"({"success":  true})"));
    EXPECT_FALSE(ContainsSuccess(R"({"success":false})"));
}

TEST(CgroupPaths, OwnGroupLeafAndMounts)
{
    // Only the 0:: line, which is the cgroup v2 entry, is used, and the path loses its leading and
    // trailing slash. A process in the root group and a text without that line both give an empty
    // path.
    EXPECT_EQ(OwnCgroupPath("1:cpu:/x\n0::/a.slice/b.service/app.slice/c.scope\n"),
              "a.slice/b.service/app.slice/c.scope");
    EXPECT_EQ(OwnCgroupPath("0::/\n"), "");
    EXPECT_EQ(OwnCgroupPath(""), "");
    EXPECT_EQ(OwnCgroupPath("0::/x/y/\n"), "x/y");

    // The app group goes beside the helper's own c.scope, but inside x.service further down, and
    // directly under the mount when the own path is empty. matchPath is relative to the cgroup
    // mount and has no leading slash; fsDir is the same path with the mount in front.
    AppCgroupPaths p = ComputeAppCgroupPaths("/sys/fs/cgroup", "a.slice/b.service/app.slice/c.scope");
    EXPECT_EQ(p.matchPath, "a.slice/b.service/app.slice/tavin-vpn-app-routing");
    EXPECT_EQ(p.fsDir, "/sys/fs/cgroup/a.slice/b.service/app.slice/tavin-vpn-app-routing");
    EXPECT_EQ(p.parentFsDir, "/sys/fs/cgroup/a.slice/b.service/app.slice");
    p = ComputeAppCgroupPaths("/sys/fs/cgroup", "");
    EXPECT_EQ(p.matchPath, "tavin-vpn-app-routing");
    EXPECT_EQ(p.fsDir, "/sys/fs/cgroup/tavin-vpn-app-routing");
    EXPECT_EQ(p.parentFsDir, "/sys/fs/cgroup");
    p = ComputeAppCgroupPaths("/sys/fs/cgroup/unified", "system.slice/x.service");
    EXPECT_EQ(p.matchPath, "system.slice/x.service/tavin-vpn-app-routing");
    EXPECT_EQ(p.parentFsDir, "/sys/fs/cgroup/unified/system.slice/x.service");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");

    EXPECT_TRUE(IsSafeCgroupMatchPath("a.slice/tavin-vpn-app-routing"));
    EXPECT_FALSE(IsSafeCgroupMatchPath("a\\x2db/tavin-vpn-app-routing"));
    EXPECT_FALSE(IsSafeCgroupMatchPath("../../tavin-vpn-app-routing"));
    EXPECT_FALSE(IsSafeCgroupMatchPath(std::string(513, 'a')));

    // The file system type stands after the lone dash. The tmpfs line is passed over, and so is
    // the cgroup2 mount whose path holds an escaped blank (\040), in favour of the next cgroup2
    // mount. A v1 cgroup mount does not count.
    const char *mountinfo = "25 30 0:22 / /sys/fs/cgroup ro,nosuid - tmpfs tmpfs ro,mode=755\n"
                            "26 25 0:23 / /sys/fs/cgroup/my\\040dir rw - cgroup2 cgroup2 rw\n"
                            "27 25 0:24 / /sys/fs/cgroup/unified rw,nosuid - cgroup2 cgroup2 rw\n";
    EXPECT_EQ(FirstCgroup2Mount(mountinfo), "/sys/fs/cgroup/unified");
    EXPECT_EQ(FirstCgroup2Mount("25 30 0:22 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"), "");
}

TEST(ToolOutput, MarkRulesReadBack)
{
    // The input has the form in which iptables -S lists rules. The result is the rule without its
    // -A OUTPUT prefix, and without the quotes that may surround the path.
    EXPECT_EQ(AppRoutingMarkRule(
                  "-A OUTPUT -m cgroup --path a.slice/tavin-vpn-app-routing -j MARK --set-xmark 0x66/0xffffffff"),
              "-m cgroup --path a.slice/tavin-vpn-app-routing -j MARK --set-xmark 0x66/0xffffffff");
    EXPECT_EQ(AppRoutingMarkRule("-A OUTPUT -m cgroup --path \"user.slice/app.slice/tavin-vpn-app-routing\" -j MARK "
                                 "--set-xmark 0x66/0xffffffff"),
              "-m cgroup --path user.slice/app.slice/tavin-vpn-app-routing -j MARK --set-xmark 0x66/0xffffffff");
    // Empty text means the line is not one of the helper's rules: no cgroup match, a path with
    // unsafe characters, quotes that end inside the path, or a command other than -A.
    EXPECT_EQ(AppRoutingMarkRule("-A OUTPUT -p icmp -j MARK --set-xmark 0x1/0xffffffff"), "");
    EXPECT_EQ(AppRoutingMarkRule("-A OUTPUT -m cgroup --path x;reboot/tavin-vpn-app-routing -j MARK"), "");
    EXPECT_EQ(AppRoutingMarkRule("-A OUTPUT -m cgroup --path \"a b\"/tavin-vpn-app-routing -j MARK"), "");
    EXPECT_EQ(AppRoutingMarkRule("-I OUTPUT -m cgroup --path tavin-vpn-app-routing -j MARK"), "");
}

TEST(ToolOutput, StaleRoutesAndTunDevices)
{
    DefaultRouteInfo gw{"192.0.2.1", "veth0"};
    const char *routes = "default via 192.0.2.1 dev veth0 metric 3\n"
                         "10.0.0.0/8 via 192.0.2.1 dev veth0 metric 3 \n"
                         "10.1.0.0/16 via 192.0.2.1 dev veth0 metric 5\n"
                         "10.2.0.0/16 via 192.0.2.9 dev veth0 metric 3\n"
                         "1.2.3.4 via 192.0.2.1 dev veth0 metric 3\n"
                         "10.3.0.0/16 via 192.0.2.1 dev veth0 metric 30\n"
                         "fe80::/64 via 192.0.2.1 dev veth0 metric 3\n";
    EXPECT_EQ(StaleIpv4BypassDestinations(routes, gw),
              (std::vector<std::string>{"10.0.0.0/8", "1.2.3.4", "10.3.0.0/16"}));
    // Without a known default route nothing can be recognized as the helper's own, so nothing is
    // reported.
    EXPECT_TRUE(StaleIpv4BypassDestinations(routes, {}).empty());
    // Only single addresses count as endpoints, so the /64 network stays even though gateway,
    // device and metric match.
    EXPECT_EQ(StaleIpv6EndpointDestinations("2001:db8:1::5 via 2001:db8::1 dev veth0 metric 3 pref medium\n"
                                            "2001:db8:2::/64 via 2001:db8::1 dev veth0 metric 3 pref medium\n",
                                            {"2001:db8::1", "veth0"}),
              std::vector<std::string>{"2001:db8:1::5"});

    // The backslash stands where ip -o joins the lines of one device. tun0 does not carry one of
    // the helper's name prefixes and is left alone, the @if2 peer suffix is cut off, and a name
    // with an unsafe character or a line without an index is skipped.
    const char *links = "5: vara4242: <POINTOPOINT,UP> mtu 1500 qdisc noop state DOWN\\    link/none\n"
                        "6: tun0: <POINTOPOINT> mtu 1500\n"
                        "7: tavin_vpn-tun3@if2: <UP> mtu 1500\n"
                        "8: vara;x: <UP>\n"
                        "garbage\n";
    EXPECT_EQ(StaleTunDevices(links), (std::vector<std::string>{"vara4242", "tavin_vpn-tun3"}));
    EXPECT_EQ(LinkLineDeviceName("12:  name@peer: x"), "name");
    EXPECT_EQ(LinkLineDeviceName("x: name: y"), "");
}

TEST(ToolOutput, LinkKindFromDetailListing)
{
    // The kind is the first word of the detail line after the link/ line, here tun. The device
    // name in the first line must match the one asked for, so a listing of some other device gives
    // no kind.
    const std::string tun =
        "5: vara1: <POINTOPOINT,MULTICAST,NOARP> mtu 1500 qdisc noop state DOWN mode DEFAULT group default qlen 500\n"
        "    link/none  promiscuity 0  allmulti 0 minmtu 68 maxmtu 65535 \n"
        "    tun type tun pi off vnet_hdr off persist on addrgenmode eui64 numtxqueues 1 gso_max_size 65536 \n";
    EXPECT_EQ(LinkKind(tun, "vara1"), "tun");
    EXPECT_EQ(LinkKind(tun, "vara2"), "") << "a listing of another device";
    EXPECT_EQ(LinkKind("2: veth0@if2: <BROADCAST,UP> mtu 1500 qdisc noqueue state UP\n"
                       "    link/ether 9a:54:e4:17:3f:c8 brd ff:ff:ff:ff:ff:ff link-netns upstream promiscuity 0\n"
                       "    veth addrgenmode eui64 numtxqueues 1\n",
                       "veth0"),
              "veth");
    // No kind line: loopback and plain hardware devices.
    EXPECT_EQ(LinkKind("1: lo: <LOOPBACK,UP> mtu 65536\n    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00 "
                       "promiscuity 0 addrgenmode eui64\n",
                       "lo"),
              "");
    EXPECT_EQ(LinkKind("", "vara1"), "");
}

TEST(ToolOutput, IpBatchFailuresMapToLines)
{
    std::string other;
    // ip -batch counts input lines from 1 and names standard input as a dash, so -:2 and -:4
    // become indexes 1 and 3. The remaining messages go to other. The 256 is a raw wait status,
    // meaning exit code 1.
    EXPECT_EQ(FailedBatchLines("Error: x\nCommand failed -:2\nCommand failed -:4\n", 4, 256, &other),
              (std::vector<size_t>{1, 3}));
    EXPECT_EQ(other, "Error: x\n");
    // A failure that names no line counts against every line, since none is known to have worked.
    // With status 0 the text is ignored. The last argument may be null.
    EXPECT_EQ(FailedBatchLines("", 3, -1, nullptr), (std::vector<size_t>{0, 1, 2}));
    EXPECT_TRUE(FailedBatchLines("noise", 3, 0, nullptr).empty());

    // The two /1 routes together cover all of IPv4 and win over the default route by their longer
    // prefix, so the default route itself need not be replaced. The bypass and endpoint routes are
    // longer still and keep going out through the old gateway.
    TunRouteSet set;
    set.tun = "vara1";
    set.endpoint = "ep";
    set.default4 = {"192.0.2.1", "veth0"};
    set.endpointAddresses = {{"198.51.100.1", "198.51.100.2"}, {"2001:db8::9"}};
    set.bypass = {"10.0.0.0/8"};
    std::vector<std::string> lines;
    for (const auto &l : TunRouteLines(set))
        lines.push_back(l.line);
    // No IPv6 default route: no IPv6 split or endpoint route.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "route replace 0.0.0.0/1 dev vara1 metric 5",
                  "route replace 128.0.0.0/1 dev vara1 metric 5",
                  "route replace 10.0.0.0/8 via 192.0.2.1 dev veth0 metric 3",
                  "route replace 198.51.100.1/32 via 192.0.2.1 dev veth0 metric 3",
                  "route replace 198.51.100.2/32 via 192.0.2.1 dev veth0 metric 3",
              }));
    // An IPv6 default route adds three lines to the five above: two IPv6 halves and the one IPv6
    // endpoint, which comes last.
    set.default6 = {"2001:db8::1", "veth0"};
    EXPECT_EQ(TunRouteLines(set).size(), 8u);
    EXPECT_EQ(TunRouteLines(set).back().line, "route replace 2001:db8::9/128 via 2001:db8::1 dev veth0 metric 3");
    EXPECT_EQ(TunRouteLines(set).back().warning, "RTNETLINK: failed to install IPv6 bypass route for 2001:db8::9");

    // Every installed route has its removal, the IPv6 endpoint's included.
    std::vector<std::string> removals;
    // Removal starts with the tunnel halves, then endpoints, then bypass networks. The halves are
    // named by device alone, while the others repeat gateway, device and metric, so that a foreign
    // route to the same destination does not match.
    for (const auto &l : TunRouteRemovalLines(set))
        removals.push_back(l.line);
    EXPECT_EQ(removals,
              (std::vector<std::string>{
                  "route del 0.0.0.0/1 dev vara1",
                  "route del 128.0.0.0/1 dev vara1",
                  "route del ::/1 dev vara1",
                  "route del 8000::/1 dev vara1",
                  "route del 198.51.100.1/32 via 192.0.2.1 dev veth0 metric 3",
                  "route del 198.51.100.2/32 via 192.0.2.1 dev veth0 metric 3",
                  "route del 2001:db8::9/128 via 2001:db8::1 dev veth0 metric 3",
                  "route del 10.0.0.0/8 via 192.0.2.1 dev veth0 metric 3",
              }));
}

TEST(KillSwitchScript, RulesInOrderAndFailureNames)
{
    // Order matters, since iptables takes the first matching rule: RETURN lets loopback, tunnel,
    // endpoint and bypass traffic leave the chain, and the final REJECT stops the rest. Entries
    // that are no valid address or network are dropped, because one bad line would make
    // iptables-restore refuse the whole table.
    std::vector<RestoreLine> v4 =
        KillSwitchRestoreScript(false, "vara1", {"198.51.100.1", "bogus", "198.51.100.2", "198.51.100.3"},
                                {"10.0.0.0/8", "bad", "172.16.0.0/12"}, true);
    EXPECT_EQ(Lines(v4),
              (std::vector<std::string>{
                  "*filter",
                  ":TAVIN_KILLSWITCH - [0:0]",
                  "-A TAVIN_KILLSWITCH -o lo -j RETURN",
                  "-A TAVIN_KILLSWITCH -o vara1 -m mark ! --mark 0x1 -j RETURN",
                  "-A TAVIN_KILLSWITCH -d 198.51.100.1/32 -j RETURN",
                  "-A TAVIN_KILLSWITCH -d 198.51.100.2/32 -j RETURN",
                  "-A TAVIN_KILLSWITCH -d 198.51.100.3/32 -j RETURN",
                  "-A TAVIN_KILLSWITCH -d 10.0.0.0/8 -j RETURN",
                  "-A TAVIN_KILLSWITCH -d 172.16.0.0/12 -j RETURN",
                  "-A TAVIN_KILLSWITCH -j REJECT",
                  "-I OUTPUT 1 -j TAVIN_KILLSWITCH",
                  "COMMIT",
              }));
    EXPECT_EQ(FailedRestoreCommand(v4, "iptables-restore: bad\nError occurred at line: 4\n", false),
              "iptables -A TAVIN_KILLSWITCH -o vara1 -m mark ! --mark 0x1 -j RETURN");
    EXPECT_EQ(FailedRestoreCommand(v4, "Error occurred at line: 11\n", false),
              "iptables -C OUTPUT -j TAVIN_KILLSWITCH >/dev/null 2>&1 || iptables -I OUTPUT 1 -j TAVIN_KILLSWITCH");
    EXPECT_EQ(FailedRestoreCommand(v4, "", false), "iptables -N TAVIN_KILLSWITCH");

    // For IPv6 the IPv4 endpoint and network drop out and single addresses get /128. With these
    // arguments the script has neither the mark match nor the jump from OUTPUT.
    std::vector<RestoreLine> v6 =
        KillSwitchRestoreScript(true, "vara1", {"2001:db8::5", "198.51.100.1"}, {"10.0.0.0/8"}, false);
    EXPECT_EQ(Lines(v6),
              (std::vector<std::string>{
                  "*filter",
                  ":TAVIN_KILLSWITCH - [0:0]",
                  "-A TAVIN_KILLSWITCH -o lo -j RETURN",
                  "-A TAVIN_KILLSWITCH -o vara1 -j RETURN",
                  "-A TAVIN_KILLSWITCH -d 2001:db8::5/128 -j RETURN",
                  "-A TAVIN_KILLSWITCH -j REJECT",
                  "COMMIT",
              }));
    EXPECT_EQ(FailedRestoreCommand(v6, "Error occurred at line: 2", true), "ip6tables -N TAVIN_KILLSWITCH");
}

TEST(KillSwitchScript, RemovalFromListing)
{
    // An empty script means the listing shows no trace of the chain, so there is nothing to run.
    EXPECT_EQ(KillSwitchRemovalScript("-P INPUT ACCEPT\n-P OUTPUT ACCEPT\n"), "");
    // One -D deletes one rule, so two jumps need two lines. The jumps go first because a chain
    // that is still referenced cannot be deleted, and it has to be flushed before -X. The similar
    // name with _OTHER must not match.
    EXPECT_EQ(KillSwitchRemovalScript("-P OUTPUT ACCEPT\n-N TAVIN_KILLSWITCH\n-A OUTPUT -j TAVIN_KILLSWITCH\n"
                                      "-A OUTPUT -j TAVIN_KILLSWITCH\n-A TAVIN_KILLSWITCH -j REJECT\n"
                                      "-A OUTPUT -j TAVIN_KILLSWITCH_OTHER\n"),
              "*filter\n-D OUTPUT -j TAVIN_KILLSWITCH\n-D OUTPUT -j TAVIN_KILLSWITCH\n"
              "-F TAVIN_KILLSWITCH\n-X TAVIN_KILLSWITCH\nCOMMIT\n");
    // No -N line means no chain in the listing, so -F and -X are left out; either would fail and
    // take the whole transaction with it.
    EXPECT_EQ(KillSwitchRemovalScript("-A OUTPUT -j TAVIN_KILLSWITCH\n"),
              "*filter\n-D OUTPUT -j TAVIN_KILLSWITCH\nCOMMIT\n");
}

namespace {

// Whether the process is gone: reaped, or a zombie no one has reaped yet.
bool ProcessGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The command name stands in parentheses and may itself contain blanks or a closing
    // parenthesis, so the search runs from the end. In "123 (sleep) Z" the parenthesis is at 10
    // and the state letter at 12.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Waits for the pid a command wrote to `pidFile` (0 when it never came).
pid_t CommandPid(const std::string &pidFile)
{
    pid_t command = 0;
    // Polls for about 5 seconds at most. The shell creates the file before it writes the pid, so
    // an empty file is a normal state and counts as not yet written.
    for (int i = 0; i < 500 && command == 0; ++i) {
        std::ifstream in(pidFile);
        if (!(in >> command))
            command = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return command;
}

std::string TempFolder()
{
    // mkdtemp replaces the X characters inside the string itself, so dir holds the real name
    // afterwards. Empty text reports failure, and the caller removes the folder.
    std::string dir = testing::TempDir() + "command-runner-XXXXXX";
    return mkdtemp(dir.data()) ? dir : std::string();
}

// A command that writes its pid to `pidFile` and then hangs.
std::vector<std::string> HungCommand(const std::string &pidFile)
{
    // exec turns the shell into sleep under the same pid, so the number written by $$ is that of
    // the hanging process and no second process is left when it is killed. The path is put in
    // unquoted and must hold no blanks or shell characters.
    return {"sh", "-c", "echo $$ > " + pidFile + "; exec sleep 600"};
}

} // namespace

// A helper killed outright (SIGKILL) while a command runs takes the command
// with it: an `ip` run left behind would change the network after --cleanup.
TEST(CommandRunner, ACommandDiesWithTheHelperKilledWhileItRuns)
{
    const std::string dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    const std::string pidFile = dir + "/pid";
    // The forked child plays the helper, so that it can be killed without ending the test program.
    const pid_t helper = fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        RunCommand(HungCommand(pidFile));
        // If RunCommand ever returns, the child must leave at once: going on would run the rest of
        // the tests a second time, and a plain exit would run the parent's exit handlers.
        _exit(0);
    }
    const pid_t command = CommandPid(pidFile);
    ASSERT_GT(command, 0);
    EXPECT_FALSE(ProcessGone(command));
    // SIGKILL cannot be caught, so the helper gets no chance to stop the command itself; whatever
    // ties the two together has to be in place beforehand.
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
    bool gone = false;
    // The orphan is no child of this process and cannot be waited for here, so /proc is polled for
    // up to about 2 seconds.
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = ProcessGone(command);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the command outlived the helper";
    if (!gone)
        kill(command, SIGKILL);
    std::filesystem::remove_all(dir);
}

TEST(CommandRunner, OutputStatusAndInput)
{
    // One run covers all three paths: cat returns the fed input on standard output, echo writes to
    // standard error, and the exit code is 3. status is the raw wait status and needs the W
    // macros.
    CommandResult echoed = RunCommand({"sh", "-c", "cat; echo err >&2; exit 3"}, [] {
        CommandOptions options = WithOutput(Output::capture, Output::capture);
        options.feedInput = true;
        options.input = "in\n";
        return options;
    }());
    EXPECT_EQ(echoed.out, "in\n");
    EXPECT_EQ(echoed.err, "err\n");
    EXPECT_TRUE(WIFEXITED(echoed.status));
    EXPECT_EQ(WEXITSTATUS(echoed.status), 3);
    EXPECT_FALSE(echoed.ok());
    EXPECT_TRUE(RunQuiet({"true"}));
    // A tool that cannot be started is an ordinary false result, not an exception.
    EXPECT_FALSE(RunQuiet({"no-such-tool-of-tavin"}));
}

// A tool gets the default signal handling whatever the helper's: a hung `ip`
// started from a thread that blocks every signal (as the route monitor blocks
// SIGTERM), in a helper that ignores SIGTERM, still ends on SIGTERM.
TEST(CommandRunner, AHungToolStopsOnSigtermWhateverTheHelpersSignalHandling)
{
    const std::string dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    const std::string pidFile = dir + "/pid";
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    // An ignored signal stays ignored across exec, and so does a thread's signal mask. This sets
    // the first, and the thread below blocks every signal, so the runner has to undo both for the
    // tool.
    sigaction(SIGTERM, &ignore, &previous);
    // Runs in its own thread so that the blocked mask stays off the test's main thread, which goes
    // on to find the command and signal it.
    std::future<CommandResult> run = std::async(std::launch::async, [&] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
        return RunCommand(HungCommand(pidFile));
    });
    const pid_t command = CommandPid(pidFile);
    // Restored only once the pid has been looked for, so the tool was started while SIGTERM was
    // ignored, and before the assertion, whose early return would otherwise leave it ignored for
    // later tests.
    sigaction(SIGTERM, &previous, nullptr);
    ASSERT_GT(command, 0);
    kill(command, SIGTERM);
    const bool ended = run.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "SIGTERM left the tool running (blocked or ignored in it)";
    // Without this kill, run.get() below would wait until the sleep of 600 seconds ends.
    if (!ended)
        kill(command, SIGKILL);
    const CommandResult result = run.get();
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGTERM) << "status " << result.status;
    std::filesystem::remove_all(dir);
}

// Nothing the helper has open reaches a tool but its standard streams: a
// descriptor without close-on-exec stays the helper's.
TEST(CommandRunner, AToolInheritsOnlyItsStandardStreams)
{
    // Opened without O_CLOEXEC on purpose, so that exec alone would pass it on to the tool.
    const int inherited = open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 0) << std::strerror(errno);
    // F_DUPFD gives the lowest free descriptor from 200 up, also without close-on-exec. The high
    // number catches a runner that closes only a small range of descriptors.
    const int high = fcntl(inherited, F_DUPFD, 200);
    ASSERT_GE(high, 200) << std::strerror(errno);
    const CommandResult listed =
        RunCommand({"ls", "-l", "/proc/self/fd"}, WithOutput(Output::capture, Output::forward));
    close(inherited);
    close(high);
    ASSERT_TRUE(listed.ok()) << listed.status;
    // "lr-x------ 1 root root 64 <date> 3 -> /proc/<pid>/fd": beyond 0 to 2, only the listing's own folder.
    std::vector<std::string> foreign;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        // Lines without an arrow, such as the total at the top, are no descriptors.
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        // The descriptor number is the last word before the arrow, so the search for a blank
        // starts one character ahead of it. For "... 3 -> /dev/null" this yields 3.
        const size_t name = line.rfind(' ', arrow - 1) + 1;
        const int fd = std::stoi(line.substr(name, arrow - name));
        const std::string target = line.substr(arrow + 4);
        // ls holds the folder it lists open, and /proc/self resolves to its own pid, so the target
        // is recognized by its start and end and not by a fixed path.
        const bool own =
            target.rfind("/proc/", 0) == 0 && target.size() > 3 && target.compare(target.size() - 3, 3, "/fd") == 0;
        if (fd > 2 && !own)
            foreign.push_back(std::to_string(fd) + " -> " + target);
    }
    EXPECT_TRUE(foreign.empty()) << "the helper's descriptors reached the tool: " << Join(foreign, ", ");
}

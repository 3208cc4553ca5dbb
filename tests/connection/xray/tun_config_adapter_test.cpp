/*
 * Follows a configuration through its adaptation for a TUN device: the clock gives the device
 * name, the name gives the addresses, and a port finder gives the local inbounds new ports. The
 * tests then check the TUN inbound, its routing rule and the outDns outbound that are added where
 * missing. Clock and port finder can be replaced through the options. Some tests bind real
 * sockets, so the machine needs working IPv4 and IPv6 loopback.
 */
#include "connection/xray/base_xray_config.h"
#include "connection/xray/tun_config_adapter.h"
#include "connection/xray/xray_dns_hardening.h"

#include "core/app_exception.h"

#include "common/qt_printers.h"

#include "common/manual_clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavin;
using tavin::test::ManualClock;

namespace {

// Probes a port by binding it on the loopback address of the family and closing the socket again.
// No reuse option is set, so a port held by another socket reads as taken. The answer holds only
// for that moment, and a family the system lacks also gives false, as bind then fails on
// descriptor -1.
bool canBind(int family, int type, int port)
{
    const int fd = ::socket(family, type, 0);
    bool ok = false;
    if (family == AF_INET) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    } else {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_loopback;
        ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ::close(fd);
    return ok;
}

// Gives the message of the StateError the body throws, or an empty text if it throws nothing;
// other exceptions pass through.
QString stateErrorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const StateError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(TunAdaptation, DeviceNameAndAddresses)
{
    // The number is the time in milliseconds modulo 10000, without leading zeros: 1700000000042
    // gives 42. Names therefore run from vara0 to vara9999 and repeat every ten seconds.
    EXPECT_EQ(tunInterfaceNameAt(1700000000042), "vara42");
    EXPECT_EQ(tunInterfaceNameAt(1700000000000), "vara0");
    EXPECT_EQ(newTunInterfaceName(ManualClock(1234567899999)), "vara9999");

    // The addresses come from the low 16 bits of h. For 0x895c, 0x89 gives 137; 0x5c is 92,
    // already a multiple of 4, and the first host of that /30 is 93. For 0xa556, 0x56 is 86,
    // rounded down to 84, so the host is 85. The IPv6 group takes the same 16 bits in hex.
    const struct {
        const char *name, *v4, *v6;
    } cases[] = {
        // h = 889031004 (0x34fd895c) for vara1234.
        {"vara1234", "198.18.137.93/30", "fd00:198:18:895c::1/126"},
        // h = 111977814 (0x6aca556) for vara0.
        {"vara0", "198.18.165.85/30", "fd00:198:18:a556::1/126"},
    };
    for (const auto &c : cases) {
        const TunAddresses a = tunAddressesForName(c.name);
        EXPECT_EQ(a.ipv4, c.v4) << c.name;
        EXPECT_EQ(a.ipv6, c.v6) << c.name;
    }
}

TEST(TunAdaptation, TemplateGetsTunInboundRuleAndFourFreeDistinctPorts)
{
    Json config = baseXrayConfig();
    // Hardening comes first, which puts the DNS rules ahead of api before the TUN rule is added
    // behind them.
    hardenXrayDns(config);
    const ManualClock clock(1700000001234);
    // The options take the clock by pointer, so it must outlive the call.
    const auto name = adaptConfigForTun(config, {&clock});
    ASSERT_EQ(name, "vara1234");

    // Shortens each rule to its inbound tags, or its port if it has none, and its target. The
    // values are JSON text, hence the quotes around "53".
    QStringList rules;
    for (const Json &rule : config["routing"]["rules"])
        rules << compactJson(rule.contains("inboundTag") ? rule["inboundTag"] : rule.value("port", Json())) + "->"
                + fromStd(rule["outboundTag"].get<std::string>());
    // Xray takes the first rule that matches, so the catch-all for the TUN inbound must stay last;
    // further up it would send DNS queries meant for outDns to the proxy.
    EXPECT_EQ(rules,
              (QStringList{R"("53"->outDns)", R"(["inDns"]->outDns)", R"(["dnsQuery"]->proxy)", R"(["api"]->api)",
                           R"(["tun"]->proxy)"}));

    // Refers into config, so it is read only before the second adaptation below, which edits the
    // same list.
    const Json &inbounds = config["inbounds"];
    ASSERT_EQ(inbounds.size(), 5u);
    // Several options appear under more than one spelling with equal values, and the addresses
    // both together and split by family. All spellings have to change together.
    EXPECT_EQ(
        compactJson(inbounds[4]),
        R"({"tag":"tun","port":0,"protocol":"tun","settings":{"name":"vara1234","mtu":1500,"MTU":1500,"stack":"gvisor","Stack":"gvisor",)"
        R"("autoRoute":false,"auto_route":false,"strictRoute":false,"strict_route":false,"address":["198.18.137.93/30","fd00:198:18:895c::1/126"],)"
        R"("inet4_address":["198.18.137.93/30"],"inet6_address":["fd00:198:18:895c::1/126"]},"sniffing":{"enabled":true,"destOverride":["tls","http","quic"]}})");

    // A set drops repeats, so a size of four at the end proves the ports distinct.
    QSet<int> ports;
    for (int i = 0; i < 4; ++i) {
        const int port = inbounds[i]["port"].get<int>();
        ports.insert(port);
        EXPECT_NE(port, 58369 + i);
        const int family = inbounds[i]["tag"] == "api" ? AF_INET6 : AF_INET;
        // Succeeds only if the adaptation has closed the sockets it searched with.
        EXPECT_TRUE(canBind(family, SOCK_STREAM, port)) << port;
        if (inbounds[i]["tag"] != "api") {
            // The three inbounds other than api carry UDP in the template too, so TCP alone being
            // free is not enough.
            EXPECT_TRUE(canBind(family, SOCK_DGRAM, port)) << port;
        }
    }
    EXPECT_EQ(ports.size(), 4);
    // The outbound list already had "outDns": nothing added.
    EXPECT_EQ(config["outbounds"].size(), 3u);

    // A second adaptation patches the TUN inbound and adds nothing.
    const ManualClock later(1700000000007);
    ASSERT_EQ(adaptConfigForTun(config, {&later}), "vara7");
    EXPECT_EQ(config["inbounds"].size(), 5u);
    EXPECT_EQ(config["routing"]["rules"].size(), 5u);
    EXPECT_EQ(config["inbounds"][4]["settings"]["name"], "vara7");
    // The TUN inbound keeps port 0 and is not handed a local port like the others.
    EXPECT_EQ(config["inbounds"][4]["port"], 0);
}

TEST(TunAdaptation, ExistingTunInboundAndMissingSections)
{
    // The first inbound is recognised by its protocol, since its tag is not "tun". It has settings
    // of its own, to show which are kept. Outbounds and routing are absent and must be created.
    Json config = Json{{"inbounds",
                        Json::array({Json{{"protocol", "tun"},
                                          {"tag", "mytun"},
                                          {"port", 7},
                                          {"settings", Json{{"mtu", 9000}, {"keep", "x"}}},
                                          {"sniffing", Json{{"enabled", false}}}},
                                     Json{{"tag", "other"}, {"port", 99}, {"protocol", "http"}}})}};
    // Counts up from 40000, so a port that had been replaced would be easy to tell from the
    // original 7 and 99.
    int next = 40000;
    TunAdaptationOptions options;
    options.portFinder = [&next](const QString &, bool) { return next++; };
    ASSERT_TRUE(adaptConfigForTun(config, options).has_value());
    const Json &tun = config["inbounds"][0];
    // Port, tag and sniffing belong to the existing inbound and survive; only its settings are
    // patched.
    EXPECT_EQ(tun["port"], 7);
    EXPECT_EQ(tun["tag"], "mytun");
    EXPECT_EQ(tun["sniffing"]["enabled"], false);
    // The mtu of 9000 is overwritten in place, the unknown key stays, and new keys follow. No
    // clock was set, so only the start of the name is checked.
    EXPECT_TRUE(compactJson(tun["settings"]).startsWith(R"({"mtu":1500,"keep":"x","name":"vara)"));
    EXPECT_EQ(config["inbounds"][1]["port"], 99);
    EXPECT_EQ(config["inbounds"].size(), 2u);
    EXPECT_EQ(compactJson(config["outbounds"]), R"([{"protocol":"freedom","tag":"outDns"}])");
    EXPECT_EQ(compactJson(config["routing"]),
              R"({"rules":[{"type":"field","inboundTag":["tun"],"outboundTag":"proxy"}]})");

    // Without an inbounds list nothing is adapted: the result is empty and no outbounds or routing
    // are added either.
    Json noInbounds = Json{{"inbounds", Json::object()}};
    EXPECT_FALSE(adaptConfigForTun(noInbounds).has_value());
    EXPECT_EQ(compactJson(noInbounds), R"({"inbounds":{}})");
}

TEST(TunAdaptation, PortErrors)
{
    // The finder offers 5000 each time. The allocator remembers what it has handed out, so the
    // first call succeeds and the second must give up with an error instead of looping forever.
    LocalPortAllocator same([](const QString &, bool) { return 5000; });
    EXPECT_EQ(same.allocateUniquePort("127.0.0.1"), 5000);
    // This message speaks of a "unique" port, the one below of a "free" port, which separates
    // repeated offers from failed binds.
    EXPECT_EQ(stateErrorOf([&] { same.allocateUniquePort("127.0.0.1"); }),
              "Не удалось подобрать уникальный локальный порт для VPN.");
    // An address that cannot be bound exhausts the 50 attempts.
    EXPECT_EQ(stateErrorOf([] { findFreeLocalPort("192.0.2.1", false); }),
              "Не удалось подобрать свободный локальный порт для VPN.");
    Json config = baseXrayConfig();
    TunAdaptationOptions failing;
    // The return type has to be spelled out: a body that only throws would be deduced as void and
    // not fit the finder's signature.
    failing.portFinder = [](const QString &, bool) -> int { throw StateError("boom"); };
    // The finder's own error reaches the caller unchanged, not retried or reworded.
    EXPECT_EQ(stateErrorOf([&] { adaptConfigForTun(config, failing); }), "boom");
}

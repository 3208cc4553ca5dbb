// Conflict analysis over parsed routes, DNS links and firewall lines.

#include "connection/conflicts/network_conflict_detector.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// A line that does not parse is dropped without a word, so a typo in a case shows up as a missing
// conflict or warning, not as a parse error.
std::vector<RouteEntry> routesOf(const QStringList &lines)
{
    std::vector<RouteEntry> routes;
    for (const QString &line : lines) {
        if (auto entry = NetworkConflictDetector::parseRouteLine(line))
            routes.push_back(*entry);
    }
    return routes;
}

} // namespace

// Each row runs the text parsers and the analysis together, with no firewall rules. Both result
// lists are compared whole, so wording and order count too.
TEST(NetworkConflictDetectorTest, ClassifiesRoutesAndDns)
{
    struct Case {
        const char *name;
        QStringList routes;
        // Text in the form "Link 7 (tun0): servers". The "Global" line yields no entry in the
        // results, and neither does the indented fd00::1 on a continuation line.
        QString dns;
        // Tavin's own server addresses as CIDR blocks. A tunnel route that covers one becomes a
        // conflict whose text names the server.
        QStringList servers;
        QStringList conflicts;
        QStringList warnings;
    };
    const std::vector<Case> cases = {
        {"plain default route", {"default via 192.168.1.1 dev eth0 proto dhcp metric 100"}, {}, {}, {}, {}},
        {"full tunnel", {"default dev tun0 scope link"}, {}, {}, {"0.0.0.0/0 via tun0"}, {}},
        {"full tunnel over the server",
         {"default dev tun0"},
         {},
         {"198.51.100.9/32"},
         {"0.0.0.0/0 via tun0 overlaps Tavin server route 198.51.100.9/32"},
         {}},
        {"wg0 is not recognised", {"default dev wg0"}, {}, {}, {}, {}},
        {"wireguard0 is", {"default dev wireguard0"}, {}, {}, {"0.0.0.0/0 via wireguard0"}, {}},
        {"split default",
         {"0.0.0.0/1 dev tun0", "128.0.0.0/1 dev tun0 table 7"},
         {},
         {},
         {"0.0.0.0/1 via tun0", "128.0.0.0/1 via tun0 (table 7)"},
         {}},
        {"ipv6 split default",
         {"::/1 dev utun4 metric 1024", "8000::/1 dev utun4"},
         {},
         {},
         {"::/1 via utun4", "8000::/1 via utun4"},
         {}},
        {"shared address space and its DNS are warnings",
         {"100.64.0.0/10 dev tailscale0"},
         "Global: 1.1.1.1\nLink 5 (tailscale0): 100.100.100.100\n",
         {},
         {},
         {"100.64.0.0/10 via tailscale0", "DNS 100.100.100.100 via tailscale0"}},
        {"DNS of a tunnel without routes conflicts",
         {},
         "Link 7 (tun0): 10.8.0.1 10.8.0.2\n      fd00::1\n",
         {},
         {"DNS 10.8.0.1, 10.8.0.2 via tun0"},
         {}},
        {"private tunnel route in a table",
         {"10.8.0.0/24 dev tun0 table 52 proto static"},
         {},
         {},
         {},
         {"10.8.0.0/24 via tun0 (table 52)"}},
        {"wide public route", {"8.0.0.0/7 dev tun0"}, {}, {}, {"8.0.0.0/7 via tun0"}, {}},
        {"server inside another tunnel's route",
         {"203.0.113.0/24 dev tun1"},
         {},
         {"203.0.113.10/32"},
         {"203.0.113.0/24 via tun1 overlaps Tavin server route 203.0.113.10/32"},
         {}},
        {"same route without servers", {"203.0.113.0/24 dev tun1"}, {}, {}, {}, {"203.0.113.0/24 via tun1"}},
        {"own devices are ignored",
         {"0.0.0.0/1 dev vara1234", "default dev tavin_vpn-tun0"},
         "Link 9 (vara1234): 1.1.1.1\n",
         {},
         {},
         {}},
        {"DNS turns into a conflict when its device also conflicts",
         {"10.8.0.0/24 dev tun0", "default dev tun0"},
         "Link 3 (tun0): 10.8.0.1\n",
         {},
         {"0.0.0.0/0 via tun0", "DNS 10.8.0.1 via tun0"},
         {"10.8.0.0/24 via tun0"}},
        {"local table keywords match nothing", {"local 10.0.0.5 dev tun0 table local proto kernel"}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // The empty third argument stands for no firewall rules; those have their own test below.
        const auto report = NetworkConflictDetector::analyze(
            routesOf(c.routes), NetworkConflictDetector::parseDnsLinks(c.dns), {}, c.servers);
        EXPECT_EQ(report.conflicts, c.conflicts) << c.name;
        EXPECT_EQ(report.warnings, c.warnings) << c.name;
    }
}

TEST(NetworkConflictDetectorTest, FirewallRulesOfOtherVpnsConflict)
{
    // Five lines go in and three rules come out: the chain policy and the plain port redirect say
    // nothing about a VPN and are skipped. The last line has blanks on both sides to show that
    // rules are stored trimmed.
    const QString ruleset = QStringLiteral("-P OUTPUT ACCEPT\n"
                                           "-A OUTPUT -o wireguard0 -j MARK --set-xmark 0x1/0xffffffff\n"
                                           "-A OUTPUT -m comment --comment tavin-killswitch -j TAVIN_KILLSWITCH\n"
                                           "-A OUTPUT -p tcp -j REDIRECT --to-ports 7892\n"
                                           "  meta mark set 0xca6c comment \"mullvad\"  \n");
    const auto rules = NetworkConflictDetector::parseFirewallRules(ruleset);
    // Stops the test here if the count is off, as the checks below index the vector.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(
        rules[0],
        (FirewallRuleLine{"System firewall", "-A OUTPUT -o wireguard0 -j MARK --set-xmark 0x1/0xffffffff", false}));
    // The kill-switch line is kept as a rule but marked as the app's own, and that flag is what
    // keeps it out of the conflicts below.
    EXPECT_EQ(rules[1].owner, QStringLiteral("Tavin VPN"));
    EXPECT_TRUE(rules[1].ownedByApp);
    EXPECT_EQ(rules[2].line, QStringLiteral("meta mark set 0xca6c comment \"mullvad\""));

    // With only rules as input, two of the three are reported; the app's own rule is left out,
    // otherwise the app would block itself.
    const auto report = NetworkConflictDetector::analyze({}, {}, rules, {});
    EXPECT_EQ(report.conflicts,
              (QStringList{"Firewall policy -A OUTPUT -o wireguard0 -j MARK --set-xmark 0x1/0xffffffff",
                           "Firewall policy meta mark set 0xca6c comment \"mullvad\""}));
    EXPECT_EQ(report.message(),
              QStringLiteral("Обнаружен активный VPN или системный маршрут, который конфликтует с Tavin VPN:\n\n")
                  + report.conflicts.join('\n')
                  + QStringLiteral("\n\nИсправьте конфликтующий маршрут или отключите VPN, который им владеет."));
    // A report without conflicts gives no text at all, not a heading with an empty list under it.
    EXPECT_TRUE(NetworkConflictReport{}.message().isEmpty());
}

TEST(NetworkConflictDetectorTest, AddressHelpers)
{
    using D = NetworkConflictDetector;
    // An out of nullopt means that the input is refused, not that it normalises to empty text.
    struct Normalised {
        QString in;
        std::optional<QString> out;
    };
    for (const Normalised &c : std::vector<Normalised>{{"10", "10.0.0.0/8"},
                                                       {"10.1", "10.1.0.0/16"},
                                                       {"10.1.2.3", "10.1.2.3/32"},
                                                       {"10.1.2.3/8", "10.1.2.3/8"},
                                                       {"300.1.1.1", std::nullopt},
                                                       {"1.2.3.4/33", std::nullopt},
                                                       {"fe80::/64", std::nullopt}})
        EXPECT_EQ(D::normalizeIpv4Cidr(c.in), c.out) << c.in.toStdString();
    // Unlike normalizeIpv4Cidr, this accepts the word "default" and lets IPv6 through unchanged.
    EXPECT_EQ(D::normalizeRouteDestination(QStringLiteral(" default ")), QStringLiteral("0.0.0.0/0"));
    EXPECT_EQ(D::normalizeRouteDestination(QStringLiteral("fe80::/64")), QStringLiteral("fe80::/64"));

    EXPECT_EQ(Ipv4Cidr::parse(QStringLiteral("10.1.2.3/8")), (Ipv4Cidr{0x0a010203u, 8}));
    for (const char *bad : {"10.1.2/8", "10.1.2.3", "10.1.2.3/8/1", "10.1.2.256/8", "a.b.c.d/8", "1.2.3.4/+8"})
        EXPECT_FALSE(Ipv4Cidr::parse(QLatin1String(bad))) << bad;
    EXPECT_TRUE(Ipv4Cidr::parse(QStringLiteral("0.0.0.0/0"))->contains(*Ipv4Cidr::parse(QStringLiteral("8.8.8.8/32"))));
    EXPECT_FALSE(
        Ipv4Cidr::parse(QStringLiteral("10.0.0.0/8"))->contains(*Ipv4Cidr::parse(QStringLiteral("10.0.0.0/7"))));
    EXPECT_TRUE(D::isPrivateNetwork(*Ipv4Cidr::parse(QStringLiteral("172.20.0.0/16"))));
    EXPECT_FALSE(D::isPrivateNetwork(*Ipv4Cidr::parse(QStringLiteral("172.32.0.0/16"))));

    // Outer and repeated blanks must not shift the fields, and the table number is kept as text.
    const auto parsed = D::parseRouteLine(QStringLiteral("  10.8.0.0/24   dev tun0 table 52 "));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (RouteEntry{"10.8.0.0/24", "tun0", QStringLiteral("52")}));
    // This line ends in "dev" with no device name after it, so there is no route to build; the
    // empty line below gives none either.
    EXPECT_FALSE(D::parseRouteLine(QStringLiteral("unreachable 10.0.0.0/8 dev")));
    EXPECT_FALSE(D::parseRouteLine(QString()));
}

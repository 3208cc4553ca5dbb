/*
 * Parses the text output of route, DNS and firewall tools into small records and sorts them into
 * conflicts and warnings. The parse functions each handle one tool's format and drop lines they
 * cannot use; analyze then takes routes first, DNS links second and firewall rules last. That
 * order matters, because the verdict on a DNS link depends on what the routes of the same device
 * have already led to. Destinations are brought to one IPv4 CIDR form before they are compared,
 * while IPv6 ones stay plain text and match only the listed literals.
 */
#include "connection/conflicts/network_conflict_detector.h"

#include "connection/conflicts/conflict_texts.h"

#include <QRegularExpression>
#include <QSet>

namespace tavin {

namespace {

// Lower-case beginnings of the app's own device names. Routes and DNS links on such devices are
// skipped, so our own tunnel is not reported as a foreign one.
const QStringList kOwnDevicePrefixes = {QStringLiteral("vara"), QStringLiteral("tavin vpn"),
                                        QStringLiteral("tavin_vpn-tun")};

// Matched as substrings of a lower-cased name, so "tun0" and "tap1" both count as VPN devices. New
// words must be lower case or they will not match.
const QStringList kVpnWords = {
    QStringLiteral("vpn"),       QStringLiteral("happ"),    QStringLiteral("hiddify"),   QStringLiteral("tun"),
    QStringLiteral("tap"),       QStringLiteral("wintun"),  QStringLiteral("wireguard"), QStringLiteral("tailscale"),
    QStringLiteral("zerotier"),  QStringLiteral("openvpn"), QStringLiteral("mullvad"),   QStringLiteral("nordvpn"),
    QStringLiteral("protonvpn"), QStringLiteral("clash"),   QStringLiteral("sing-box"),
};

const QStringList kFullTunnel = {QStringLiteral("0.0.0.0/0"), QStringLiteral("::/0")};
// Two half-space routes together cover all addresses and win over a default route by their longer
// prefix, so a VPN can take over all traffic without touching the default.
const QStringList kSplitDefault = {QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1"), QStringLiteral("::/1"),
                                   QStringLiteral("8000::/1")};
// The carrier-grade NAT range, which overlay networks such as Tailscale also use; analyze only
// warns about it unless it overlaps a server.
const QString kSharedAddressSpace = QStringLiteral("100.64.0.0/10");

bool startsWithOwnPrefix(const QString &lowerName)
{
    for (const QString &prefix : kOwnDevicePrefixes) {
        if (lowerName.startsWith(prefix))
            return true;
    }
    return false;
}

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QStringList splitBlanks(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().split(blanks, Qt::SkipEmptyParts);
}

} // namespace

QString NetworkConflictReport::message() const
{
    if (conflicts.isEmpty())
        return {};
    return QString::fromUtf8(conflict_texts::conflictReport).arg(conflicts.join(QLatin1Char('\n')));
}

bool NetworkConflictDetector::looksLikeVpnName(const QString &name)
{
    const QString lower = name.toLower();
    for (const QString &word : kVpnWords) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

// Counts 8 bits for each octet given: "10" gives 8, "10.1" gives 16 and a full address gives 32.
// The caller has to rule out more than four parts first.
int NetworkConflictDetector::impliedPrefixLength(const QString &addressPart)
{
    return 8 * int(addressPart.split(QLatin1Char('.')).size());
}

std::optional<QString> NetworkConflictDetector::normalizeIpv4Cidr(const QString &text)
{
    // The kernel's short forms: "10/8", "10.1/16", "10.1.2/24"; missing
    // octets are zero and a missing length follows the octets given.
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() > 2)
        return std::nullopt;
    const QStringList octetTexts = parts[0].split(QLatin1Char('.'));
    if (octetTexts.size() > 4)
        return std::nullopt;
    QStringList octets;
    for (const QString &octetText : octetTexts) {
        const auto octet = parseDecimalPart(octetText, 255);
        if (!octet)
            return std::nullopt;
        octets.append(QString::number(*octet));
    }
    while (octets.size() < 4)
        octets.append(QStringLiteral("0"));
    uint32_t prefix = uint32_t(impliedPrefixLength(parts[0]));
    if (parts.size() == 2) {
        // A length of three or more characters is refused before parsing, and one above 32 is
        // refused by the limit.
        const auto length = parts[1].size() <= 2 ? parseDecimalPart(parts[1], 32) : std::nullopt;
        if (!length)
            return std::nullopt;
        prefix = *length;
    }
    return octets.join(QLatin1Char('.')) + QLatin1Char('/') + QString::number(prefix);
}

// Text that is not IPv4 comes back trimmed but otherwise unchanged, which lets IPv6 literals such
// as "::/1" be compared later. "default" becomes the IPv4 full route whichever family's table it
// came from.
QString NetworkConflictDetector::normalizeRouteDestination(const QString &destination)
{
    const QString trimmed = destination.trimmed();
    if (trimmed == QLatin1String("default"))
        return QStringLiteral("0.0.0.0/0");
    return normalizeIpv4Cidr(trimmed).value_or(trimmed);
}

QString NetworkConflictDetector::describeRoute(const QString &destination, const QString &device,
                                               const std::optional<QString> &table)
{
    QString text = destination + QStringLiteral(" via ") + device;
    const QString t = table ? table->trimmed() : QString();
    if (!t.isEmpty() && t != QLatin1String("main"))
        text += QStringLiteral(" (table ") + *table + QLatin1Char(')');
    return text;
}

// True only when a single listed range contains the network. The list is built once, on first use,
// and each literal has to be valid CIDR because the parse result is dereferenced directly.
bool NetworkConflictDetector::isPrivateNetwork(const Ipv4Cidr &network)
{
    static const std::vector<Ipv4Cidr> privateNetworks = [] {
        std::vector<Ipv4Cidr> list;
        for (const char *text :
             {"10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12", "192.168.0.0/16"})
            list.push_back(*Ipv4Cidr::parse(QLatin1String(text)));
        return list;
    }();
    for (const Ipv4Cidr &candidate : privateNetworks) {
        if (candidate.contains(network))
            return true;
    }
    return false;
}

std::optional<RouteEntry> NetworkConflictDetector::parseRouteLine(const QString &line)
{
    const QStringList tokens = splitBlanks(line);
    const qsizetype dev = tokens.indexOf(QStringLiteral("dev"));
    if (tokens.isEmpty() || dev < 0 || dev + 1 >= tokens.size())
        return std::nullopt;
    RouteEntry entry;
    entry.destination = tokens[0] == QLatin1String("default") ? QStringLiteral("0.0.0.0/0") : tokens[0];
    entry.device = tokens[dev + 1];
    const qsizetype table = tokens.indexOf(QStringLiteral("table"));
    if (table >= 0 && table + 1 < tokens.size())
        entry.table = tokens[table + 1];
    return entry;
}

std::vector<DnsLinkServers> NetworkConflictDetector::parseDnsLinks(const QString &text)
{
    static const QRegularExpression linkLine(QStringLiteral("^\\s*Link\\s+\\d+\\s+\\(([^)]+)\\):\\s*(.*)$"));
    std::vector<DnsLinkServers> links;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const auto match = linkLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1).trimmed();
        const QString servers = match.captured(2).trimmed();
        if (name.isEmpty() || servers.isEmpty())
            continue;
        links.push_back(DnsLinkServers{name, splitBlanks(servers)});
    }
    return links;
}

// Judges each line by itself. A line with one of the app's names is kept and flagged as owned; any
// other needs both a marking word and a VPN word, so a MARK rule that mentions mullvad stays and a
// bare MARK rule is dropped.
std::vector<FirewallRuleLine> NetworkConflictDetector::parseFirewallRules(const QString &text)
{
    std::vector<FirewallRuleLine> rules;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QString lower = line.toLower();
        const bool owned = containsAny(lower, {"tavin", "vara"});
        const bool marking = containsAny(lower, {"mark", "redirect", "tproxy", "wfp", "filter"});
        const bool vpnWord = containsAny(
            lower,
            {"vpn", "wireguard", "openvpn", "tailscale", "mullvad", "nordvpn", "protonvpn", "clash", "sing-box"});
        if (!owned && !(marking && vpnWord))
            continue;
        rules.push_back(
            FirewallRuleLine{owned ? QStringLiteral("Tavin VPN") : QStringLiteral("System firewall"), line, owned});
    }
    return rules;
}

NetworkConflictReport NetworkConflictDetector::analyze(const std::vector<RouteEntry> &routes,
                                                       const std::vector<DnsLinkServers> &dnsLinks,
                                                       const std::vector<FirewallRuleLine> &firewallLines,
                                                       const QStringList &serverPrefixes)
{
    std::vector<Ipv4Cidr> serverNetworks;
    for (const QString &prefix : serverPrefixes) {
        // Prefixes that do not parse as IPv4 are left out, so the overlap test below covers IPv4
        // servers only.
        if (const auto network = Ipv4Cidr::parse(normalizeRouteDestination(prefix)))
            serverNetworks.push_back(*network);
    }
    QSet<QString> conflictDevices;
    QSet<QString> warnedDevices;
    NetworkConflictReport report;

    for (const RouteEntry &route : routes) {
        const QString destination = normalizeRouteDestination(route.destination);
        const QString device = route.device.trimmed();
        if (destination.isEmpty() || device.isEmpty())
            continue;
        const QString key = device.toLower();
        if (startsWithOwnPrefix(key))
            continue;
        const bool vpn = looksLikeVpnName(device);
        const auto network = Ipv4Cidr::parse(destination);

        // The overlap test comes before the milder rules: a narrow or private VPN route would
        // otherwise end as a warning even when it captures the server's address.
        if (vpn && network && !serverNetworks.empty()) {
            const Ipv4Cidr route4 = *network;
            const auto overlapping =
                std::find_if(serverNetworks.begin(), serverNetworks.end(), [&](const Ipv4Cidr &server) {
                    return (route4.address & route4.mask()) == (server.address & route4.mask())
                        || (route4.address & server.mask()) == (server.address & server.mask());
                });
            if (overlapping != serverNetworks.end()) {
                report.conflicts.append(describeRoute(destination, device, route.table)
                                        + QStringLiteral(" overlaps Tavin server route ") + overlapping->toString());
                conflictDevices.insert(key);
                // One route gives at most one entry, so a full-tunnel route that also covers a
                // server is listed just once, as an overlap.
                continue;
            }
        }
        if (destination == kSharedAddressSpace) {
            report.warnings.append(destination + QStringLiteral(" via ") + device);
            if (vpn)
                warnedDevices.insert(key);
            continue;
        }
        if (!vpn)
            continue;
        if (kSplitDefault.contains(destination) || kFullTunnel.contains(destination)
            || (network && !isPrivateNetwork(*network) && network->prefixLength <= 8)) {
            report.conflicts.append(describeRoute(destination, device, route.table));
            conflictDevices.insert(key);
            continue;
        }
        if (network) {
            report.warnings.append(describeRoute(destination, device, route.table));
            warnedDevices.insert(key);
        }
    }

    for (const DnsLinkServers &link : dnsLinks) {
        const QString name = link.linkName.trimmed();
        if (name.isEmpty() || startsWithOwnPrefix(name.toLower()) || !looksLikeVpnName(name))
            continue;
        QStringList servers;
        for (const QString &server : link.servers) {
            if (!server.trimmed().isEmpty())
                servers.append(server.trimmed());
        }
        if (servers.isEmpty())
            continue;
        const QString text =
            QStringLiteral("DNS ") + servers.join(QStringLiteral(", ")) + QStringLiteral(" via ") + name;
        const QString key = name.toLower();
        if (!warnedDevices.contains(key) || conflictDevices.contains(key))
            report.conflicts.append(text);
        else
            report.warnings.append(text);
    }

    // Rules have no warning level: a foreign rule that names a VPN in its owner or text blocks the
    // start.
    for (const FirewallRuleLine &rule : firewallLines) {
        if (rule.ownedByApp)
            continue;
        const QString owner = rule.owner.trimmed();
        const QString line = rule.line.trimmed();
        const QString combined = (owner + QLatin1Char(' ') + line).trimmed();
        if (combined.isEmpty() || !looksLikeVpnName(combined))
            continue;
        report.conflicts.append(QStringLiteral("Firewall policy ") + (line.isEmpty() ? owner : line));
    }
    return report;
}

} // namespace tavin

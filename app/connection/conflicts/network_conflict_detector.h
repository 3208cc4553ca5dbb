#pragma once

// Classifies what other VPNs left in the routing tables, the per-link DNS
// servers and the firewall into conflicts (which block a connect) and
// warnings (which are only logged). Stateless.

#include "connection/net/ipv4_cidr.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavin {

struct RouteEntry {
    QString destination;
    QString device;
    std::optional<QString> table;
    bool operator==(const RouteEntry &) const = default;
};

struct DnsLinkServers {
    QString linkName;
    QStringList servers;
    bool operator==(const DnsLinkServers &) const = default;
};

struct FirewallRuleLine {
    QString owner;
    QString line;
    bool ownedByApp = false;
    bool operator==(const FirewallRuleLine &) const = default;
};

struct NetworkConflictReport {
    QStringList conflicts;
    QStringList warnings;
    // Empty without conflicts; otherwise the Russian text listing them.
    QString message() const;
};

class NetworkConflictDetector {
public:
    static NetworkConflictReport analyze(const std::vector<RouteEntry> &routes,
                                         const std::vector<DnsLinkServers> &dnsLinks,
                                         const std::vector<FirewallRuleLine> &firewallLines,
                                         const QStringList &serverPrefixes);

    static std::optional<RouteEntry> parseRouteLine(const QString &line);
    static std::vector<DnsLinkServers> parseDnsLinks(const QString &text);
    static std::vector<FirewallRuleLine> parseFirewallRules(const QString &text);

    static QString normalizeRouteDestination(const QString &destination);
    static std::optional<QString> normalizeIpv4Cidr(const QString &text);
    static int impliedPrefixLength(const QString &addressPart);
    static QString describeRoute(const QString &destination, const QString &device,
                                 const std::optional<QString> &table);
    static bool isPrivateNetwork(const Ipv4Cidr &network);
    static bool looksLikeVpnName(const QString &name);
};

} // namespace tavin

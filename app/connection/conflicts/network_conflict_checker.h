#pragma once

// Reads the system's routes, per-link DNS servers and firewall marking rules
// and runs the conflict analysis on them. Reading never fails the check; the
// only failure is VpnConflictException.

#include "connection/conflicts/network_conflict_detector.h"
#include "connection/conflicts/vpn_conflict_exception.h"

#include "core/json_readers.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class NetworkConflictChecker {
public:
    // A host name or IPv4 literal to its "/32" prefixes; empty on failure.
    using HostResolver = std::function<QCoro::Task<QStringList>(QString host)>;

    explicit NetworkConflictChecker(HostResolver resolveHost);

    // Fails with VpnConflictException when a conflict is found.
    QCoro::Task<> detectNetworkConflicts(std::optional<Json> config = std::nullopt);

    static QCoro::Task<std::vector<RouteEntry>> readRoutes();
    static QCoro::Task<std::vector<RouteEntry>> readRouteTable(QStringList arguments);
    static QCoro::Task<std::vector<DnsLinkServers>> readDnsLinks();
    static QCoro::Task<std::vector<FirewallRuleLine>> readFirewallRules();
    QCoro::Task<QStringList> resolveServerAddresses(Json config);

private:
    HostResolver m_resolveHost;
};

} // namespace tavin

/*
 * Gathers what the system says about routes, DNS links and firewall rules by running command-line
 * tools, then lets NetworkConflictDetector judge it. detectNetworkConflicts drives the readers one
 * after another, adds the addresses of the configured servers, logs the warnings and throws when
 * there are conflicts. Each reader turns a failed command into an empty or shorter list, so a
 * missing tool weakens the check instead of stopping the connect. No result is kept between calls.
 */
#include "connection/conflicts/network_conflict_checker.h"

#include "connection/helper_bridge/process_runner.h"

#include "core/logger.h"

using namespace Qt::StringLiterals;

namespace tavin {

NetworkConflictChecker::NetworkConflictChecker(HostResolver resolveHost) : m_resolveHost(std::move(resolveHost)) {}

// Runs ip with the given arguments and keeps the lines that parseRouteLine accepts. A non-zero
// exit gives an empty table without a log line; only an exception is logged.
QCoro::Task<std::vector<RouteEntry>> NetworkConflictChecker::readRouteTable(QStringList arguments)
{
    std::vector<RouteEntry> routes;
    try {
        const ProcessResult result = co_await ProcessRunner::run(u"ip"_s, arguments);
        if (result.exitCode != 0)
            co_return routes;
        for (const QString &line : result.standardOutput.split(QLatin1Char('\n'))) {
            if (auto entry = NetworkConflictDetector::parseRouteLine(line))
                routes.push_back(std::move(*entry));
        }
    } catch (...) {
        logLine(u"⚠️ Could not inspect Linux routes for VPN conflicts: "_s + textFormOf(std::current_exception()));
        // Drops the routes gathered before the exception, so callers get a whole table or an empty
        // one.
        routes.clear();
    }
    co_return routes;
}

QCoro::Task<std::vector<RouteEntry>> NetworkConflictChecker::readRoutes()
{
    const QStringList all{u"route"_s, u"show"_s, u"table"_s, u"all"_s};
    const QStringList all6 = QStringList{u"-6"_s} + all;
    const QStringList main{u"route"_s, u"show"_s};
    const QStringList main6{u"-6"_s, u"route"_s, u"show"_s};
    std::vector<RouteEntry> routes = co_await readRouteTable(all);
    std::vector<RouteEntry> routes6 = co_await readRouteTable(all6);
    // The plain listing is tried only when both address families came back empty. If just one has
    // routes, the full listing evidently works and the other family is taken as having none.
    if (routes.empty() && routes6.empty()) {
        routes = co_await readRouteTable(main);
        routes6 = co_await readRouteTable(main6);
    }
    routes.insert(routes.end(), routes6.begin(), routes6.end());
    co_return routes;
}

QCoro::Task<std::vector<DnsLinkServers>> NetworkConflictChecker::readDnsLinks()
{
    try {
        const ProcessResult result = co_await ProcessRunner::tool(u"resolvectl"_s, u"dns"_s);
        if (result.exitCode != 0)
            co_return std::vector<DnsLinkServers>{};
        co_return NetworkConflictDetector::parseDnsLinks(result.standardOutput);
    } catch (...) {
        logLine(u"⚠️ Could not inspect Linux DNS for VPN conflicts: "_s + textFormOf(std::current_exception()));
    }
    co_return std::vector<DnsLinkServers>{};
}

QCoro::Task<std::vector<FirewallRuleLine>> NetworkConflictChecker::readFirewallRules()
{
    std::vector<FirewallRuleLine> rules;
    const std::vector<std::pair<QString, QStringList>> commands = {
        {u"iptables"_s, {u"-t"_s, u"mangle"_s, u"-S"_s, u"OUTPUT"_s}},
        {u"nft"_s, {u"list"_s, u"ruleset"_s}},
    };
    // The try sits inside the loop so that a failure of iptables still lets nft run. Rules from
    // both tools land in one list, iptables first.
    for (const auto &[program, arguments] : commands) {
        try {
            const ProcessResult result = co_await ProcessRunner::run(program, arguments);
            if (result.exitCode == 0) {
                const auto parsed = NetworkConflictDetector::parseFirewallRules(result.standardOutput);
                rules.insert(rules.end(), parsed.begin(), parsed.end());
            }
        } catch (...) {
            // A missing tool contributes nothing.
        }
    }
    co_return rules;
}

// Collects each string at outbounds[].settings.vnext[].address and
// outbounds[].settings.servers[].address, then resolves them. Every level is checked for its JSON
// type first, so an entry of another shape is skipped and the rest still count.
QCoro::Task<QStringList> NetworkConflictChecker::resolveServerAddresses(Json config)
{
    QStringList prefixes;
    const auto outbounds = config.find("outbounds");
    if (outbounds == config.end() || !outbounds->is_array())
        co_return prefixes;
    QStringList hosts;
    for (const Json &outbound : *outbounds) {
        if (!outbound.is_object())
            continue;
        const auto settings = outbound.find("settings");
        if (settings == outbound.end() || !settings->is_object())
            continue;
        for (const char *key : {"vnext", "servers"}) {
            const auto list = settings->find(key);
            if (list == settings->end() || !list->is_array())
                continue;
            for (const Json &server : *list) {
                if (!server.is_object())
                    continue;
                const auto address = server.find("address");
                if (address != server.end() && address->is_string())
                    hosts.append(fromStd(address->get<std::string>()));
            }
        }
    }
    // Hosts are resolved in turn, and one that fails adds nothing while the others go on. Two
    // hosts behind the same address leave a single prefix, in order of first appearance.
    for (const QString &host : hosts) {
        QStringList resolved;
        try {
            resolved = co_await m_resolveHost(host);
        } catch (...) {
        }
        for (const QString &prefix : resolved) {
            if (!prefixes.contains(prefix))
                prefixes.append(prefix);
        }
    }
    co_return prefixes;
}

QCoro::Task<> NetworkConflictChecker::detectNetworkConflicts(std::optional<Json> config)
{
    const auto routes = co_await readRoutes();
    const auto dnsLinks = co_await readDnsLinks();
    const auto firewall = co_await readFirewallRules();
    QStringList servers;
    // Without a config the server list stays empty, and analyze then skips its overlap test but
    // still applies the other rules.
    if (config)
        servers = co_await resolveServerAddresses(*config);
    const NetworkConflictReport report = NetworkConflictDetector::analyze(routes, dnsLinks, firewall, servers);
    // Warnings are logged before the conflict test, so they reach the log even when the start is
    // then blocked.
    if (!report.warnings.isEmpty())
        logLine(u"🛡️ Preserving existing VPN/private routes: "_s + report.warnings.join(u", "_s));
    if (report.conflicts.isEmpty())
        co_return;
    logLine(u"⚠️ Blocking VPN start because another VPN route is active."_s);
    throw VpnConflictException(report.message());
}

} // namespace tavin

/*
 * Reads the host's default routes, resolves the endpoint and turns a session's route changes into
 * lines for one ip batch. TunRouteLines and TunRouteRemovalLines build their lines from the same
 * TunRouteSet and have to be kept in step. RunIpBatch feeds the lines to the tool, and
 * FailedBatchLines maps its messages back to indexes. ApplyTunRoutes reads those indexes by
 * position to tell a fatal split route failure from a bypass failure that merely warns. The ICMP
 * bypass is separate: a mark, a rule for that mark and routing table 100 work together.
 */
#include "routes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "address_text.h"
#include "cleanup.h"
#include "command_runner.h"
#include "file_read.h"
#include "text_scan.h"

namespace tavin::helper {

namespace {

// The limit of eight digits keeps the value within 32 bits. On failure value may hold a partial
// result, so callers must test the return.
bool ParseHex32(const std::string& field, uint32_t& value) {
  if (field.empty() || field.size() > 8) return false;
  value = 0;
  for (char c : field) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * 16 + uint32_t(digit);
  }
  return true;
}

// One bad part discards both, because the values are later pasted into batch lines where a stray
// blank or newline would change the command. An empty part is accepted; present() is what tells a
// complete route.
DefaultRouteInfo Validated(DefaultRouteInfo info, bool ipv6) {
  bool gatewayOk = info.gateway.empty() || (ipv6 ? IsIpv6Literal(info.gateway) : IsIpv4Literal(info.gateway));
  bool deviceOk = info.device.empty() || IsSafeInterfaceName(info.device);
  if (!gatewayOk || !deviceOk) return {};
  return info;
}

}  // namespace

DefaultRouteInfo ParseProcNetRoute(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  // Starts at 1 because the first line holds the column titles.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = SplitWhitespace(lines[i]);
    // The mask is field 7, so a shorter line cannot be judged.
    if (fields.size() < 8) continue;
    // A split /1 route also has destination 0; only mask 0 is the default route.
    if (fields[1] != "00000000" || fields[7] != "00000000") continue;
    uint32_t gateway = 0;
    if (!ParseHex32(fields[2], gateway)) return {};
    DefaultRouteInfo info;
    // On a little-endian machine the low byte is the first octet: 0101A8C0 gives C0, A8, 01, 01,
    // which is 192.168.1.1.
    info.gateway = std::to_string(gateway & 0xFF) + "." + std::to_string((gateway >> 8) & 0xFF) + "." +
                   std::to_string((gateway >> 16) & 0xFF) + "." + std::to_string(gateway >> 24);
    info.device = fields[0];
    return Validated(info, false);
  }
  return {};
}

DefaultRouteInfo ReadDefaultRoute() { return ParseProcNetRoute(ReadFileToString("/proc/net/route")); }

DefaultRouteInfo ParseIpv6DefaultRoute(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return {};
  std::vector<std::string> tokens = SplitWhitespace(Trim(lines[0]));
  DefaultRouteInfo info;
  // Stopping one token early lets a keyword at the end of the line go without a value. "default
  // via fe80::1 dev eth0 metric 1024" gives fe80::1 and eth0. A route without "via" keeps its
  // device but is not present(); RunMode still takes that device as a sign of IPv6.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i] == "via") info.gateway = tokens[i + 1];
    else if (tokens[i] == "dev") info.device = tokens[i + 1];
  }
  info.gateway = Trim(info.gateway);
  info.device = Trim(info.device);
  return Validated(info, true);
}

DefaultRouteInfo ReadDefaultRouteV6() {
  return ParseIpv6DefaultRoute(ExecCommandOutput({"ip", "-6", "route", "show", "default"}));
}

ResolvedAddresses ResolveHostAddresses(const std::string& host) {
  ResolvedAddresses out;
  if (host.empty()) return out;
  if (IsIpv4Literal(host)) {
    out.ipv4.push_back(host);
    return out;
  }
  if (IsIpv6Literal(host)) {
    out.ipv6.push_back(host);
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Asking for one socket type keeps getaddrinfo from returning each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  // A failed lookup is not reported: both lists stay empty, and TunRouteLines then adds no
  // endpoint routes.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (ai->ai_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr, buffer, sizeof buffer);
      out.ipv4.emplace_back(buffer);
    } else if (ai->ai_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr, buffer, sizeof buffer);
      out.ipv6.emplace_back(buffer);
    }
  }
  freeaddrinfo(list);
  return out;
}

bool HostHasIpv6() {
  std::string all = Trim(ReadFileToString("/proc/sys/net/ipv6/conf/all/disable_ipv6"));
  // An empty read counts as a kernel without IPv6.
  return !all.empty() && all != "1";
}

// ip counts batch lines from 1 and calls standard input "-", so "Command failed -:3" becomes index
// 2. The remaining text goes to otherOutput, if given; with status 0 that is the whole text.
std::vector<size_t> FailedBatchLines(std::string_view ipStderr, size_t lineCount, int status,
                                     std::string* otherOutput) {
  std::vector<size_t> failed;
  if (status == 0) {
    if (otherOutput) *otherOutput = std::string(ipStderr);
    return failed;
  }
  static constexpr std::string_view kMarker = "Command failed -:";
  std::set<size_t> seen;
  for (const std::string& line : SplitLines(ipStderr)) {
    if (StartsWith(line, kMarker)) {
      std::string number = line.substr(kMarker.size());
      char* end = nullptr;
      unsigned long n = std::strtoul(number.c_str(), &end, 10);
      // Numbers outside the batch are dropped, and seen keeps a line that is reported twice from
      // being listed twice.
      if (end != number.c_str() && n >= 1 && n <= lineCount && seen.insert(n - 1).second) failed.push_back(n - 1);
    } else if (otherOutput) {
      *otherOutput += line + "\n";
    }
  }
  // A failure that names no line (the tool missing or killed) fails them all.
  if (failed.empty())
    for (size_t i = 0; i < lineCount; ++i) failed.push_back(i);
  return failed;
}

// With -force the tool goes on after a failed line, so one bad bypass route does not hold up the
// rest. An empty list starts no process. Each entry must be a single line, or the reported numbers
// would no longer match the indexes.
std::vector<size_t> RunIpBatch(const std::vector<IpBatchLine>& lines, bool quiet) {
  if (lines.empty()) return {};
  CommandOptions options;
  options.out = quiet ? Output::discard : Output::forward;
  // Captured even when quiet, since the failed indexes come from this text.
  options.err = Output::capture;
  options.feedInput = true;
  for (const IpBatchLine& l : lines) options.input += l.line + "\n";
  CommandResult result = RunCommand({"ip", "-force", "-batch", "-"}, options);
  std::string other;
  std::vector<size_t> failed = FailedBatchLines(result.err, lines.size(), result.status, &other);
  if (!quiet) {
    if (!other.empty()) std::fputs(other.c_str(), stderr);
    for (size_t i : failed)
      if (!lines[i].warning.empty()) std::fprintf(stderr, "%s\n", lines[i].warning.c_str());
    std::fflush(stderr);
  }
  return failed;
}

// The order is a contract with ApplyTunRoutes: indexes 0 and 1 are the IPv4 split pair, and 2 and
// 3 the IPv6 pair when default6 is present. Two /1 routes cover the whole address space and beat
// the host's /0 route by prefix length, so that route can stay untouched.
std::vector<IpBatchLine> TunRouteLines(const TunRouteSet& r) {
  std::vector<IpBatchLine> lines;
  lines.push_back({"route replace 0.0.0.0/1 dev " + r.tun + " metric 5", ""});
  lines.push_back({"route replace 128.0.0.0/1 dev " + r.tun + " metric 5", ""});
  if (r.default6.present()) {
    lines.push_back({"route replace ::/1 dev " + r.tun + " metric 5", ""});
    lines.push_back({"route replace 8000::/1 dev " + r.tun + " metric 5", ""});
  }
  // Without a gateway of the host there is nowhere to send bypass traffic, so these lines are left
  // out.
  if (r.default4.present()) {
    std::string via = " via " + r.default4.gateway + " dev " + r.default4.device + " metric 3";
    for (const std::string& cidr : r.bypass)
      lines.push_back(
          {"route replace " + cidr + via, "RTNETLINK: failed to install IPv4 bypass route for " + cidr});
    // A /32 outranks the /1 routes and keeps the connection to the endpoint itself from looping
    // into the tunnel.
    if (!r.endpoint.empty())
      for (const std::string& a : r.endpointAddresses.ipv4)
        if (IsIpv4Literal(a))
          lines.push_back(
              {"route replace " + a + "/32" + via, "RTNETLINK: failed to install IPv4 bypass route for " + a});
  }
  if (!r.endpoint.empty() && r.default6.present()) {
    std::string via = " via " + r.default6.gateway + " dev " + r.default6.device + " metric 3";
    for (const std::string& a : r.endpointAddresses.ipv6)
      if (IsIpv6Literal(a))
        lines.push_back(
            {"route replace " + a + "/128" + via, "RTNETLINK: failed to install IPv6 bypass route for " + a});
  }
  return lines;
}

// Gateway, device and metric are repeated so that a route to the same prefix with other values is
// not the one deleted. The IPv6 split pair is listed even if it was never added; the caller runs
// the batch quietly.
std::vector<IpBatchLine> TunRouteRemovalLines(const TunRouteSet& r) {
  std::vector<IpBatchLine> lines;
  if (IsSafeInterfaceName(r.tun)) {
    for (const char* prefix : {"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1"})
      lines.push_back({std::string("route del ") + prefix + " dev " + r.tun, ""});
  }
  if (!r.endpoint.empty()) {
    if (r.default4.present())
      for (const std::string& a : r.endpointAddresses.ipv4)
        if (IsIpv4Literal(a))
          lines.push_back(
              {"route del " + a + "/32 via " + r.default4.gateway + " dev " + r.default4.device + " metric 3",
               ""});
    if (r.default6.present())
      for (const std::string& a : r.endpointAddresses.ipv6)
        if (IsIpv6Literal(a))
          lines.push_back(
              {"route del " + a + "/128 via " + r.default6.gateway + " dev " + r.default6.device + " metric 3",
               ""});
  }
  if (r.default4.present())
    for (const std::string& cidr : r.bypass)
      lines.push_back(
          {"route del " + cidr + " via " + r.default4.gateway + " dev " + r.default4.device + " metric 3", ""});
  return lines;
}

std::string LinkKind(std::string_view listing, std::string_view name) {
  std::vector<std::string> lines = SplitLines(listing);
  if (lines.empty() || LinkLineDeviceName(lines[0]) != name) return {};
  // The kind opens the indented line that follows the "link/..." line.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (!StartsWith(Trim(lines[i]), "link/")) continue;
    const std::string& next = lines[i + 1];
    // An unindented line begins another device, so this one shows no kind.
    if (next.empty() || (next[0] != ' ' && next[0] != '\t')) return {};
    std::vector<std::string> fields = SplitWhitespace(next);
    return fields.empty() ? std::string() : fields[0];
  }
  return {};
}

bool IsTunDevice(const std::string& name) {
  if (!IsSafeInterfaceName(name)) return false;
  CommandResult listing =
      RunCommand({"ip", "-d", "link", "show", "dev", name}, WithOutput(Output::capture, Output::discard));
  return listing.ok() && LinkKind(listing.out, name) == "tun";
}

// On failure the routes that did go in remain, and the caller has to run CleanupTunRoutes.
bool ApplyTunRoutes(const TunRouteSet& routes, std::string& error) {
  if (!IsSafeInterfaceName(routes.tun)) {
    error = "invalid TUN interface name for routes";
    return false;
  }
  std::vector<IpBatchLine> lines = TunRouteLines(routes);
  // The split routes are reported below as one pair per family.
  std::vector<size_t> failed = RunIpBatch(lines, false);
  std::set<size_t> bad(failed.begin(), failed.end());
  // If just the second line failed, the message reads (code=0,256).
  auto code = [&](size_t i) { return bad.count(i) ? 256 : 0; };
  if (code(0) || code(1)) {
    error = "failed to install default split routes (code=" + std::to_string(code(0)) + "," +
            std::to_string(code(1)) + ")";
    return false;
  }
  // This condition must match the one in TunRouteLines. Without an IPv6 default route, indexes 2
  // and 3 can be bypass lines, whose failure must not end the session.
  if (routes.default6.present() && (code(2) || code(3))) {
    error = "failed to install IPv6 split routes (code=" + std::to_string(code(2)) + "," +
            std::to_string(code(3)) + ")";
    return false;
  }
  return true;
}

void CleanupTunRoutes(const TunRouteSet& routes) { RunIpBatch(TunRouteRemovalLines(routes), true); }

void ApplyIcmpBypass(const DefaultRouteInfo& default4) {
  if (!default4.present()) return;
  // The table gets its route before the rule sends marked packets there. A rule left from an
  // earlier call makes its line fail, which the quiet run hides.
  RunIpBatch({{"route replace default via " + default4.gateway + " dev " + default4.device + " table 100", ""},
              {std::string("rule add fwmark ") + kIcmpBypassMark + " lookup 100 priority 100", ""}},
             true);
  std::vector<std::string> rule = {"-p", "icmp", "-j", "MARK", "--set-mark", kIcmpBypassMark};
  // -A would append a second copy on a repeated call, while the cleanup's -D deletes one; -C asks
  // first whether the rule exists.
  std::vector<std::string> check = {"iptables", "-t", "mangle", "-C", "OUTPUT"};
  check.insert(check.end(), rule.begin(), rule.end());
  if (!RunQuiet(check)) {
    std::vector<std::string> add = {"iptables", "-t", "mangle", "-A", "OUTPUT"};
    add.insert(add.end(), rule.begin(), rule.end());
    RunCommand(add);
  }
}

// Marking stops first, so packets are no longer marked once the rule and table are taken away.
void CleanupIcmpBypass() {
  RunQuiet(
      {"iptables", "-t", "mangle", "-D", "OUTPUT", "-p", "icmp", "-j", "MARK", "--set-mark", kIcmpBypassMark});
  RunIpBatch({{std::string("rule del fwmark ") + kIcmpBypassMark + " lookup 100", ""},
              {"route del default table 100", ""}},
             true);
}

}  // namespace tavin::helper

/*
 * Finds network state left by an earlier run in the live system and removes it. The listings of ip
 * pass through parsers that only return destinations or device names, and CleanupTavinOwnedState
 * turns these into delete lines for one batch. Routes are matched against the default route of
 * this moment, so a leftover through another gateway or device is not picked up.
 */
#include "cleanup.h"

#include "address_text.h"
#include "app_routing.h"
#include "command_runner.h"
#include "kill_switch.h"
#include "text_scan.h"

namespace tavin::helper {

namespace {

std::vector<std::string> StaleDestinations(std::string_view routeShow, const DefaultRouteInfo& route,
                                           bool (*accept)(const std::string&)) {
  std::vector<std::string> out;
  // Gateway and device are copied into the delete lines later, so both must be plain tokens;
  // without a default route nothing can match.
  if (!route.present() || !IsSafeShellToken(route.gateway) || !IsSafeShellToken(route.device)) return out;
  // The closing blank ends the device name: a marker for eth0 does not match a route on eth0.5.
  const std::string marker = " via " + route.gateway + " dev " + route.device + " ";
  for (const std::string& raw : SplitLines(routeShow)) {
    std::string line = Trim(raw);
    if (line.empty() || !Contains(line, marker) || !Contains(line, " metric 3")) continue;
    std::vector<std::string> fields = SplitWhitespace(line);
    const std::string& destination = fields[0];
    if (destination == "default" || !IsSafeShellToken(destination) || !accept(destination)) continue;
    out.push_back(destination);
  }
  return out;
}

// ip prints an IPv4 host route without its /32, so a bare address counts as well as a prefix.
bool IsIpv4HostOrCidr(const std::string& d) { return IsIpv4Literal(d) || !NormalizeIpv4Cidr(d).empty(); }

// Wider IPv6 prefixes are left alone: only a bare address or one with /128 passes.
bool IsIpv6Host(const std::string& d) {
  if (IsIpv6Literal(d)) return true;
  size_t slash = d.find('/');
  return slash != std::string::npos && d.substr(slash) == "/128" && IsIpv6Literal(d.substr(0, slash));
}

}  // namespace

std::vector<std::string> StaleIpv4BypassDestinations(std::string_view routeShow,
                                                     const DefaultRouteInfo& default4) {
  return StaleDestinations(routeShow, default4, IsIpv4HostOrCidr);
}

std::vector<std::string> StaleIpv6EndpointDestinations(std::string_view routeShow,
                                                       const DefaultRouteInfo& default6) {
  return StaleDestinations(routeShow, default6, IsIpv6Host);
}

std::string LinkLineDeviceName(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == 0 || i >= line.size() || line[i] != ':') return {};
  ++i;
  size_t spaces = i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r' ||
                             line[i] == '\v' || line[i] == '\f'))
    ++i;
  if (i == spaces) return {};
  size_t colon = line.find(':', i);
  if (colon == std::string_view::npos || colon == i) return {};
  std::string name(line.substr(i, colon - i));
  // "7: tun0@if3: <UP>" yields "tun0@if3" up to the second colon; the part from "@" names the peer
  // link and does not belong to the device name.
  size_t at = name.find('@');
  if (at != std::string::npos) name.erase(at);
  return name;
}

std::vector<std::string> StaleTunDevices(std::string_view linkShow) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(linkShow)) {
    std::string name = LinkLineDeviceName(line);
    if ((StartsWith(name, "vara") || StartsWith(name, "tavin_vpn-tun")) && IsSafeInterfaceName(name))
      out.push_back(name);
  }
  return out;
}

void CleanupTavinOwnedState() {
  CleanupKillSwitchPolicy();
  CleanupIcmpBypass();
  CleanupAppRoutingPolicy();

  std::vector<IpBatchLine> lines;
  DefaultRouteInfo default4 = ReadDefaultRoute();
  for (const std::string& d :
       StaleIpv4BypassDestinations(ExecCommandOutput({"ip", "-4", "route", "show"}), default4))
    lines.push_back({"route del " + d + " via " + default4.gateway + " dev " + default4.device + " metric 3", ""});
  DefaultRouteInfo default6 = ReadDefaultRouteV6();
  if (default6.present())
    for (const std::string& d :
         StaleIpv6EndpointDestinations(ExecCommandOutput({"ip", "-6", "route", "show"}), default6))
      lines.push_back(
          {"route del " + d + " via " + default6.gateway + " dev " + default6.device + " metric 3", ""});
  for (const std::string& name : StaleTunDevices(ExecCommandOutput({"ip", "-o", "link", "show", "type", "tun"}))) {
    // The two halves of each address family cover it completely while being more specific than a
    // default route. Their deletes come before the link's, because the device name no longer
    // resolves once the link is gone.
    for (const char* prefix : {"0.0.0.0/1", "128.0.0.0/1", "::/1", "8000::/1"})
      lines.push_back({std::string("route del ") + prefix + " dev " + name, ""});
    lines.push_back({"link delete " + name, ""});
  }
  RunIpBatch(lines, true);
}

}  // namespace tavin::helper

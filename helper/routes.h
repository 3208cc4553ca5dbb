#pragma once

// Routes of a session: the split default routes over the TUN device, bypass
// and endpoint routes and the ICMP bypass, all applied through one
// `ip -force -batch -`.

#include <string>
#include <string_view>
#include <vector>

namespace tavin::helper {

struct DefaultRouteInfo {
  std::string gateway;
  std::string device;
  bool present() const { return !gateway.empty() && !device.empty(); }
};

struct ResolvedAddresses {
  std::vector<std::string> ipv4;
  std::vector<std::string> ipv6;
};

// The IPv4 default route (destination and mask 0) of a /proc/net/route text.
// Values that fail validation give an empty record.
DefaultRouteInfo ParseProcNetRoute(std::string_view text);
DefaultRouteInfo ReadDefaultRoute();
// The first line of "ip -6 route show default".
DefaultRouteInfo ParseIpv6DefaultRoute(std::string_view text);
DefaultRouteInfo ReadDefaultRouteV6();
ResolvedAddresses ResolveHostAddresses(const std::string& host);
// True when the kernel has IPv6 and it is not disabled on every interface.
bool HostHasIpv6();

// One line of an `ip -batch` run; warning is written to standard error when
// the line fails (empty: silent).
struct IpBatchLine {
  std::string line;
  std::string warning;
};

// Indexes of the lines that failed. A tool that cannot run fails every line.
std::vector<size_t> FailedBatchLines(std::string_view ipStderr, size_t lineCount, int status,
                                     std::string* otherOutput);
std::vector<size_t> RunIpBatch(const std::vector<IpBatchLine>& lines, bool quiet);

struct TunRouteSet {
  std::string tun;
  std::string endpoint;
  DefaultRouteInfo default4;
  DefaultRouteInfo default6;
  ResolvedAddresses endpointAddresses;
  std::vector<std::string> bypass;
};

std::vector<IpBatchLine> TunRouteLines(const TunRouteSet& routes);
std::vector<IpBatchLine> TunRouteRemovalLines(const TunRouteSet& routes);

// The link kind ("tun", "veth", ...) of the device named in an "ip -d link show"
// listing, or empty when the listing is of another device or shows no kind.
std::string LinkKind(std::string_view ipDetailListing, std::string_view name);
// True when the device exists in this network namespace and is a TUN device.
bool IsTunDevice(const std::string& name);

// Installs the split default routes into the TUN device and the bypass and
// endpoint routes through the host's gateway. A failed bypass route is a
// warning; a failed or impossible split route fails the call.
bool ApplyTunRoutes(const TunRouteSet& routes, std::string& error);
void CleanupTunRoutes(const TunRouteSet& routes);

// Firewall mark of locally generated ICMP, which table 100 sends through the
// host's own gateway.
inline constexpr const char* kIcmpBypassMark = "0x1";

void ApplyIcmpBypass(const DefaultRouteInfo& default4);
void CleanupIcmpBypass();

}  // namespace tavin::helper

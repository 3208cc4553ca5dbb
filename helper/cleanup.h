#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "routes.h"

namespace tavin::helper {

// Destinations of "ip -4 route show" lines that are bypass routes of an
// earlier run: through the given gateway and device with metric 3.
std::vector<std::string> StaleIpv4BypassDestinations(std::string_view routeShow, const DefaultRouteInfo& default4);
// The same for IPv6 endpoint host routes in "ip -6 route show".
std::vector<std::string> StaleIpv6EndpointDestinations(std::string_view routeShow,
                                                       const DefaultRouteInfo& default6);
// The device name of an "ip -o link show" line ("^\d+:\s+([^:]+):"), cut at "@".
std::string LinkLineDeviceName(std::string_view line);
// Names of TUN devices this system creates: "vara…" and "tavin_vpn-tun…".
std::vector<std::string> StaleTunDevices(std::string_view linkShow);

// Removes whatever any earlier run may have left, found in the live system.
void CleanupTavinOwnedState();

}  // namespace tavin::helper

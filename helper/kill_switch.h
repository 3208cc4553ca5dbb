#pragma once

// The kill switch: one iptables-restore --noflush transaction per address
// family. Its TUN rule lets through packets that carry the ICMP bypass mark,
// which mangle re-routes to the uplink after the chain saw the TUN device.

#include <string>
#include <string_view>
#include <vector>

#include "routes.h"

namespace tavin::helper {

inline constexpr const char* kKillSwitchChain = "TAVIN_KILLSWITCH";

// One line of an iptables-restore transaction and the single command it
// stands for, used to name a failure.
struct RestoreLine {
  std::string line;
  std::string command;
};

std::vector<RestoreLine> KillSwitchRestoreScript(bool ipv6, const std::string& tun,
                                                 const std::vector<std::string>& endpointAddresses,
                                                 const std::vector<std::string>& bypass, bool insertJump);
// The iptables-restore transaction that removes the chain and every jump to
// it from OUTPUT, given the tool's "-S" listing; empty when nothing is there.
std::string KillSwitchRemovalScript(std::string_view listing);
// The command text of the line that iptables-restore reports as failed.
std::string FailedRestoreCommand(const std::vector<RestoreLine>& script, std::string_view restoreStderr,
                                 bool ipv6);

// Rejects every outgoing packet except to loopback, into the TUN device, to
// the endpoint and to the bypass ranges. The IPv6 half is installed when
// ipv6 is true or the endpoint has IPv6 addresses; its failure alone becomes
// a warning (warning non-empty) and leaves the IPv4 half in place.
bool ApplyKillSwitchPolicy(const std::string& tun, const ResolvedAddresses& endpoint,
                           const std::vector<std::string>& bypass, bool ipv6, std::string& error,
                           std::string& warning);
void CleanupKillSwitchPolicy();

}  // namespace tavin::helper

/*
 * Confines outgoing traffic with a filter chain that OUTPUT jumps to: loopback, the TUN device,
 * the endpoints and the bypass ranges return from it, and the rest is rejected. Each address
 * family is handled as a half of its own, first cleaned and then loaded by one restore script.
 * Each script line carries the equivalent single command, which serves to name the failing step. A
 * failed IPv4 half fails the whole policy, while a failed IPv6 half only produces a warning.
 */
#include "kill_switch.h"

#include <cstdio>
#include <cstdlib>

#include "address_text.h"
#include "command_runner.h"
#include "text_scan.h"

namespace tavin::helper {

namespace {

const char* Tool(bool ipv6) { return ipv6 ? "ip6tables" : "iptables"; }

// Removes the chain and every jump to it; true when nothing is left.
bool CleanupHalf(bool ipv6) {
  const std::string tool = Tool(ipv6);
  CommandResult listing = RunCommand({tool, "-S"}, WithOutput(Output::capture, Output::discard));
  if (listing.ok()) {
    std::string removal = KillSwitchRemovalScript(listing.out);
    if (removal.empty()) return true;
    CommandOptions options = WithOutput(Output::discard, Output::discard);
    options.feedInput = true;
    options.input = removal;
    // --noflush leaves the other rules of the table in place.
    if (RunCommand({tool + "-restore", "--noflush"}, options).ok()) return true;
  }
  // The chain is referenced from elsewhere, or the tool failed: one command
  // at a time, so that whatever can go, goes.
  RunQuiet({tool, "-D", "OUTPUT", "-j", kKillSwitchChain});
  RunQuiet({tool, "-F", kKillSwitchChain});
  RunQuiet({tool, "-X", kKillSwitchChain});
  // False means only that the state is uncertain: the single commands may well have removed
  // everything, and their results are not looked at.
  return false;
}

bool InstallHalf(bool ipv6, const std::string& tun, const std::vector<std::string>& addresses,
                 const std::vector<std::string>& bypass, std::string& error) {
  const std::string tool = Tool(ipv6);
  // The jump is looked for only when cleanup could not vouch for its removal. If it is still
  // there, the script leaves out its own insert, which would add a second one.
  bool jumpExists = !CleanupHalf(ipv6) && RunQuiet({tool, "-C", "OUTPUT", "-j", kKillSwitchChain});
  std::vector<RestoreLine> script = KillSwitchRestoreScript(ipv6, tun, addresses, bypass, !jumpExists);
  CommandOptions options;
  options.feedInput = true;
  options.err = Output::capture;
  // One input line per script entry keeps the line numbers in the tool's error message in step
  // with the script's indexes.
  for (const RestoreLine& l : script) options.input += l.line + "\n";
  CommandResult result = RunCommand({tool + "-restore", "--noflush"}, options);
  if (result.ok()) return true;
  if (!result.err.empty()) {
    std::fputs(result.err.c_str(), stderr);
    std::fflush(stderr);
  }
  error = "kill switch command failed: " + FailedRestoreCommand(script, result.err, ipv6);
  return false;
}

}  // namespace

std::string KillSwitchRemovalScript(std::string_view listing) {
  const std::string chain = kKillSwitchChain;
  const std::string jump = "-A OUTPUT -j " + chain;
  bool exists = false;
  std::string removal;
  for (const std::string& line : SplitLines(listing)) {
    if (line == "-N " + chain) exists = true;
    // Each listed jump gets its own delete, so duplicates go too. The jumps precede -F and -X
    // because a chain can be deleted only when it is empty and nothing refers to it.
    if (line == jump) removal += "-D OUTPUT -j " + chain + "\n";
  }
  if (exists) removal += "-F " + chain + "\n-X " + chain + "\n";
  return removal.empty() ? removal : "*filter\n" + removal + "COMMIT\n";
}

std::vector<RestoreLine> KillSwitchRestoreScript(bool ipv6, const std::string& tun,
                                                 const std::vector<std::string>& endpointAddresses,
                                                 const std::vector<std::string>& bypass, bool insertJump) {
  const std::string tool = Tool(ipv6);
  const std::string chain = kKillSwitchChain;
  const std::string create = tool + " -N " + chain;
  std::vector<RestoreLine> script;
  auto append = [&](const std::string& rule) {
    script.push_back({"-A " + chain + " " + rule, tool + " -A " + chain + " " + rule});
  };
  script.push_back({"*filter", create});
  // Declaring the chain creates it, or empties it when it is left over.
  script.push_back({":" + chain + " - [0:0]", create});
  append("-o lo -j RETURN");
  // Marking ICMP in mangle OUTPUT re-routes it through the host's gateway, yet
  // this chain still sees the device of the first route lookup: the TUN device.
  // Marked packets never enter the tunnel, so they pass only by the rules below.
  append("-o " + tun + (ipv6 ? "" : std::string(" -m mark ! --mark ") + kIcmpBypassMark) + " -j RETURN");
  for (const std::string& a : endpointAddresses) {
    // Entries that are not literals of this family are skipped without an error; the others become
    // host routes of /32 or /128.
    if (ipv6 ? IsIpv6Literal(a) : IsIpv4Literal(a)) append("-d " + a + (ipv6 ? "/128" : "/32") + " -j RETURN");
  }
  if (!ipv6)
    for (const std::string& cidr : bypass)
      if (!NormalizeIpv4Cidr(cidr).empty()) append("-d " + cidr + " -j RETURN");
  // Rules are tried in order, so the reject has to stay behind all the exceptions.
  append("-j REJECT");
  const std::string jump =
      tool + " -C OUTPUT -j " + chain + " >/dev/null 2>&1 || " + tool + " -I OUTPUT 1 -j " + chain;
  if (insertJump) script.push_back({"-I OUTPUT 1 -j " + chain, jump});
  // A failed commit is reported as the jump, or as the REJECT rule when no jump is inserted.
  script.push_back({"COMMIT", insertJump ? jump : script.back().command});
  return script;
}

std::string FailedRestoreCommand(const std::vector<RestoreLine>& script, std::string_view restoreStderr,
                                 bool ipv6) {
  static constexpr std::string_view kMarker = "Error occurred at line: ";
  size_t at = restoreStderr.find(kMarker);
  if (at != std::string_view::npos) {
    std::string number(restoreStderr.substr(at + kMarker.size(), 12));
    unsigned long n = std::strtoul(number.c_str(), nullptr, 10);
    // Lines count from 1: "line: 4" gives script[3], the rule for the TUN device, after *filter,
    // the chain and loopback. Text without digits parses as 0 and falls through to the default.
    if (n >= 1 && n <= script.size()) return script[n - 1].command;
  }
  // No line named (the tool missing, or the kernel refused the commit).
  return std::string(Tool(ipv6)) + " -N " + kKillSwitchChain;
}

bool ApplyKillSwitchPolicy(const std::string& tun, const ResolvedAddresses& endpoint,
                           const std::vector<std::string>& bypass, bool ipv6, std::string& error,
                           std::string& warning) {
  warning.clear();
  // The name is pasted into the restore text, so it is checked before any rule is touched.
  if (!IsSafeInterfaceName(tun)) {
    error = "invalid TUN interface name for kill switch";
    return false;
  }
  if (!InstallHalf(false, tun, endpoint.ipv4, bypass, error)) {
    // The IPv6 half goes as well, since an earlier policy may have left one.
    CleanupKillSwitchPolicy();
    return false;
  }
  // With neither IPv6 wanted nor an IPv6 endpoint, leftovers are removed and no IPv6 chain is
  // installed.
  if (!ipv6 && endpoint.ipv6.empty()) {
    CleanupHalf(true);
    return true;
  }
  std::string ipv6Error;
  if (!InstallHalf(true, tun, endpoint.ipv6, {}, ipv6Error)) {
    CleanupHalf(true);
    // The call still succeeds with the IPv4 half in force, and error stays untouched; the caller
    // learns of the missing IPv6 half only from warning.
    warning = ipv6Error;
  }
  return true;
}

void CleanupKillSwitchPolicy() {
  CleanupHalf(false);
  CleanupHalf(true);
}

}  // namespace tavin::helper

/*
 * Dispatches one invocation to a mode and, for a session, builds up and later tears down what it
 * changes on the host. RunMode gathers and checks its input first, then runs the core, installs
 * routes, app routing, kill switch and ICMP bypass in that order, and waits for g_should_stop. A
 * step that fails after the core has started undoes the earlier ones before it returns 2. A normal
 * stop joins the monitor first and stops the core last. One TunRouteSet serves both installation
 * and removal, so it must not change in between.
 */
#include "modes.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "address_text.h"
#include "app_policy.h"
#include "app_routing.h"
#include "capability.h"
#include "cleanup.h"
#include "command_runner.h"
#include "core_library.h"
#include "encoding.h"
#include "file_read.h"
#include "kill_switch.h"
#include "options.h"
#include "routes.h"
#include "text_scan.h"

namespace tavin::helper {

namespace {

// 4u << 20 is 4194304 bytes, the 4 MiB that RunMode's failure message names; change the two
// together.
constexpr size_t kMaxConfigBytes = 4u << 20;
constexpr size_t kMaxCoreErrorBytes = 2048;

// Sets nothing but a flag, because little else is allowed inside a signal handler; the teardown
// runs in RunMode after its wait loop ends.
void HandleSignal(int) { g_should_stop = 1; }

// The 2 travels up through RunHelper and main and becomes the exit status, so callers can simply
// return this call.
int Fail(const std::string& text) {
  PrintLine("ERROR: " + text);
  return 2;
}

// Starts the membership monitor with the termination signals blocked in it,
// so that they always interrupt the main thread's wait.
std::thread StartMonitor(const AppRoutingPolicy& policy) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  // A new thread inherits its creator's mask, so the block has to be in place before the thread
  // starts. Afterwards the saved mask is put back, which leaves signals blocked earlier as they
  // were.
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  std::thread monitor(AppRoutingCgroupMonitor, policy);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return monitor;
}

// The flag is raised before the join, which would otherwise wait for a loop that nobody told to
// end. A monitor that was never started is not joinable and is skipped. Destroying a joinable
// std::thread terminates the process, so each return after StartMonitor has to pass through here.
void StopMonitor(std::thread& monitor) {
  g_app_routing_stop.exchange(true);
  if (monitor.joinable()) monitor.join();
}

void PrintAddressInfo(const std::string& tun) {
  if (!IsSafeInterfaceName(tun)) return;
  const std::string all = ExecCommandOutput({"ip", "-o", "addr", "show", "dev", tun});
  // "ip -6 -o addr show" prints exactly the inet6 lines of the same listing.
  std::string ipv6;
  for (const std::string& line : SplitLines(all))
    if (Contains(line, " inet6 ")) ipv6 += line + "\n";
  PrintLine("INFO: ip addr " + Trim(all));
  PrintLine("INFO: ip -6 addr " + Trim(ipv6));
}

int RunMode(const HelperOptions& options) {
  CoreLibrary core;
  std::string error;
  // The check comes before open because loading a library already runs its initialisers with this
  // process's privileges.
  if (!IsTrustedLibraryPath(options.libraryPath, getuid()))
    return Fail("dlopen failed: core library is not trusted");
  if (!core.open(options.libraryPath, error)) return Fail("dlopen failed: " + error);
  if (!core.bindEntryPoints()) return Fail("required symbols not found in libXray");

  const std::string request = BuildCoreRequest(options.datDir, options.configPath);
  std::string config;
  if (!ReadRegularFile(options.configPath, kMaxConfigBytes, config))
    return Fail("configuration file must be a readable regular file of at most 4 MiB");

  TunRouteSet routes;
  routes.tun = ExtractTunName(config);
  routes.endpoint = ExtractProxyAddress(config);
  // The uplink routes and the endpoint's addresses are captured before the core runs and the split
  // routes go in. A later name lookup could itself depend on the tunnel, and the removal needs the
  // same values as the installation.
  routes.default4 = ReadDefaultRoute();
  routes.default6 = ReadDefaultRouteV6();
  routes.endpointAddresses = ResolveHostAddresses(routes.endpoint);
  for (const std::string& cidr : ParseIpv4CidrsCsv(options.bypassPrefixes)) {
    if (CoversSplitRoutes(cidr)) {
      // Such a route would outrank the tunnel's split routes and a RETURN rule
      // for it would open the kill switch to everything.
      std::fprintf(stderr, "WARNING: bypass prefix %s skipped: it covers the tunnel's split routes\n",
                   cidr.c_str());
      std::fflush(stderr);
      continue;
    }
    routes.bypass.push_back(cidr);
  }
  const std::string encoded = Base64Encode(request);

  // A bad policy is refused here, while neither the core nor a route needs undoing.
  AppRoutingPolicy policy = ParseAppRoutingPolicy(options.policyText, error);
  if (!error.empty()) return Fail("invalid app routing policy: " + error);

  PrintLine("INFO: tun_name=" + routes.tun);
  PrintLine("INFO: endpoint=" + routes.endpoint + " bypass4=[" + JoinList(routes.endpointAddresses.ipv4) +
            "] bypass6=[" + JoinList(routes.endpointAddresses.ipv6) + "]");
  PrintLine("INFO: configured bypass4=[" + JoinList(routes.bypass) + "]");
  PrintLine("INFO: default4 via=" + routes.default4.gateway + " dev=" + routes.default4.device);
  if (routes.default6.present())
    PrintLine("INFO: default6 via=" + routes.default6.gateway + " dev=" + routes.default6.device);
  else PrintLine("INFO: default6 missing");

  std::string response;
  if (!core.run(encoded, response)) return Fail("libXray returned null response");
  std::string decoded = Base64Decode(response);
  // The core's own reply becomes the error text, flattened so that it stays a single status line.
  if (!ContainsSuccess(decoded)) return Fail(OneLine(decoded, kMaxCoreErrorBytes));

  // Each return below this point has to call this, since the core has reported success by now.
  auto stopCore = [&] {
    core.stop();
    core.close();
  };
  // Routes and the kill switch trust this name to be the core's own device.
  if (IsSafeInterfaceName(routes.tun) && !IsTunDevice(routes.tun)) {
    stopCore();
    return Fail("TUN interface " + routes.tun + " is not a TUN device");
  }

  // A disabled policy takes the full-tunnel path whatever its mode says.
  const bool vpnOnly = policy.enabled && policy.mode == "vpnOnlySelected";
  if (vpnOnly) {
    PrintLine("INFO: app routing mode=vpnOnlySelected; global full-tunnel routes are not installed");
  } else if (!ApplyTunRoutes(routes, error)) {
    // The batch goes on after a failed line, so a failed call can still have installed some of the
    // routes.
    CleanupTunRoutes(routes);
    stopCore();
    return Fail(error);
  }

  std::thread monitor;
  if (policy.enabled) {
    if (!ApplyAppRoutingPolicy(policy, routes.tun, routes.default4, error)) {
      CleanupAppRoutingPolicy();
      // In vpnOnlySelected mode no split routes were installed; the removal runs quietly, so
      // deletes that find nothing print nothing.
      CleanupTunRoutes(routes);
      stopCore();
      return Fail(error);
    }
    monitor = StartMonitor(policy);
    PrintLine("INFO: app routing mode=" + policy.mode + " apps=" + JoinList(policy.apps));
  }

  if (options.killSwitch) {
    std::string warning;
    // The IPv6 half goes in whenever the host speaks IPv6, so that IPv6
    // traffic cannot leave past the switch.
    bool ipv6 = !routes.default6.device.empty() || HostHasIpv6();
    if (!ApplyKillSwitchPolicy(routes.tun, routes.endpointAddresses, routes.bypass, ipv6, error, warning)) {
      StopMonitor(monitor);
      CleanupAppRoutingPolicy();
      CleanupTunRoutes(routes);
      stopCore();
      return Fail(error);
    }
    if (!warning.empty()) {
      std::fprintf(stderr, "WARNING: IPv6 kill switch not installed: %s\n", warning.c_str());
      std::fflush(stderr);
    }
    PrintLine("INFO: Linux Kill Switch active; loopback, " + routes.tun +
              ", VPN endpoint, and configured bypass routes are allowed");
  }

  // Best effort: it returns no status, and a host without an IPv4 default route simply gets no
  // ICMP bypass.
  ApplyIcmpBypass(routes.default4);
  PrintAddressInfo(routes.tun);

  struct sigaction action {};
  action.sa_handler = HandleSignal;
  sigemptyset(&action.sa_mask);
  // Both handlers are in place before READY is printed, so a stop requested as soon as the caller
  // reads READY already reaches them.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  PrintLine("READY");
  while (!g_should_stop) {
    // The signal cuts the sleep short, so the stop begins at once.
    timespec pause{0, 200 * 1000 * 1000};
    // A signal that lands between the loop's test and this call cannot cut the sleep short, but
    // the flag is then seen after about 200 ms.
    nanosleep(&pause, nullptr);
  }

  // The monitor has ended before its policy is removed, and the core goes last, after the rules
  // and routes that refer to its device.
  StopMonitor(monitor);
  CleanupKillSwitchPolicy();
  CleanupAppRoutingPolicy();
  CleanupIcmpBypass();
  CleanupTunRoutes(routes);
  stopCore();
  PrintLine("STOPPED");
  return 0;
}

// A one-shot call that starts neither core nor monitor and leaves the policy installed when it
// returns. The TUN name comes from --tun here, as no configuration is read.
int ApplyMode(const HelperOptions& options) {
  std::string error;
  AppRoutingPolicy policy = ParseAppRoutingPolicy(options.policyText, error);
  if (!error.empty()) return Fail("invalid app routing policy: " + error);
  if (options.tunName.empty()) return Fail("--apply-app-bypass-policy requires --tun");
  if (!ApplyAppRoutingPolicy(policy, options.tunName, ReadDefaultRoute(), error)) return Fail(error);
  PrintLine("APP_ROUTING_APPLIED");
  return 0;
}

}  // namespace

int RunHelper(const std::vector<std::string>& args) {
  HelperOptions options = ParseHelperOptions(args);
  HelperMode mode = ChooseMode(options);
  if (mode == HelperMode::missingArguments) return Fail("missing required arguments --lib and --config");
  if (mode == HelperMode::validate) {
    std::string error;
    if (!IsValidLinuxAppBypassPolicy(options.policyText, error))
      return Fail("invalid app bypass policy: " + error);
    PrintLine("OK: Linux cgroup/policy-routing app routing policy is valid");
    return 0;
  }
  // The two modes handled above need no privilege; the remaining ones change network state and end
  // with 2 when the capability cannot be had.
  if (!PrepareNetAdminCapability()) return 2;
  switch (mode) {
    case HelperMode::remove:
      CleanupAppRoutingPolicy();
      PrintLine("APP_ROUTING_REMOVED");
      return 0;
    case HelperMode::apply: return ApplyMode(options);
    case HelperMode::cleanup:
      CleanupTavinOwnedState();
      PrintLine("CLEANED");
      return 0;
    // Validation and missing arguments have returned above, so only the run mode arrives here.
    default: return RunMode(options);
  }
}

}  // namespace tavin::helper

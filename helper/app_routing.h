#pragma once

#include <atomic>
#include <csignal>
#include <string>
#include <string_view>

#include "app_policy.h"
#include "routes.h"

namespace tavin::helper {

extern volatile std::sig_atomic_t g_should_stop;
extern std::atomic<bool> g_app_routing_stop;

inline constexpr const char* kAppCgroupLeaf = "tavin-vpn-app-routing";

struct AppCgroupPaths {
  std::string matchPath;    // relative to the cgroup2 root, as the cgroup match takes it
  std::string fsDir;        // the leaf directory
  std::string parentFsDir;  // the directory of the leaf's parent group
};

std::string JoinPath(const std::string& first, const std::string& second);
// The helper's own group from a /proc/self/cgroup text, without outer slashes.
std::string OwnCgroupPath(std::string_view procSelfCgroup);
AppCgroupPaths ComputeAppCgroupPaths(const std::string& cgroupRoot, const std::string& ownPath);
// Mount point of the first cgroup2 file system in a mountinfo text, or empty.
std::string FirstCgroup2Mount(std::string_view mountinfo);
// 1 to 512 safe path characters and no "..".
bool IsSafeCgroupMatchPath(std::string_view path);
// Rule text of an "iptables -t mangle -S OUTPUT" line that marks an app
// routing cgroup, or empty when the line is not one of ours or not safe.
std::string AppRoutingMarkRule(std::string_view line);

// Where cgroup2 is mounted: /sys/fs/cgroup when it really is cgroup2.
std::string CgroupRoot();
void ResolveAppRoutingCgroupPaths();
const AppCgroupPaths& AppRoutingCgroupPaths();

bool EnsureAppRoutingCgroup(std::string& error);
bool ApplyAppRoutingPolicy(const AppRoutingPolicy& policy, const std::string& tun,
                           const DefaultRouteInfo& default4, std::string& error);
void RefreshAppRoutingCgroupMembership(const AppRoutingPolicy& policy);
void AppRoutingCgroupMonitor(AppRoutingPolicy policy);
void CleanupAppRoutingPolicy();

}  // namespace tavin::helper

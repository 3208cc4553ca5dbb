/*
 * Routes selected apps apart from other traffic by moving their processes into a dedicated cgroup,
 * marking that cgroup's packets with iptables and sending marked packets to a routing table of
 * their own. ApplyAppRoutingPolicy removes earlier state, then installs route, rule and mark in
 * that order. The monitor keeps rescanning /proc for newly started processes until a stop flag is
 * set. Cleanup sets that flag and Apply clears it again, so a monitor belongs after a successful
 * Apply. The cgroup paths are worked out once and shared by all these steps.
 */
#include "app_routing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <unordered_set>

#include "address_text.h"
#include "command_runner.h"
#include "file_read.h"
#include "text_scan.h"

namespace tavin::helper {

// volatile sig_atomic_t is a type that a signal handler may write; the atomic flag below serves
// stops between threads.
volatile std::sig_atomic_t g_should_stop = 0;
std::atomic<bool> g_app_routing_stop{false};

namespace {

constexpr const char* kDefaultCgroupRoot = "/sys/fs/cgroup";
constexpr const char* kLegacyMatchPath = "tavin-vpn/app-routing";
// CleanupAppRoutingPolicy spells this mark and the table numbers 1066 and 1067 out in its ip
// commands, so a change here must be made there too.
constexpr const char* kMark = "0x66";

// Both stay empty until ResolveAppRoutingCgroupPaths fills them, and keep their values from then
// on.
std::string g_cgroup_root;
AppCgroupPaths g_paths;

// The text goes out in a single write, as cgroup.procs expects for a pid; a short write counts as
// failure.
bool WriteWholeText(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

// Checking, adding and deleting share these arguments, because iptables finds a rule by its full
// specification.
std::vector<std::string> MarkRuleArgs(const std::string& op, const std::string& matchPath) {
  return {"iptables", "-t",      "mangle", op,     "OUTPUT",     "-m", "cgroup",
          "--path",   matchPath, "-j",     "MARK", "--set-mark", kMark};
}

}  // namespace

std::string JoinPath(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (first.back() == '/') return first + second;
  return first + "/" + second;
}

// The line starting with "0::" is the cgroup v2 entry. The result has no slash at either end:
// "0::/user.slice/a.scope" gives "user.slice/a.scope", and the root group gives an empty string.
std::string OwnCgroupPath(std::string_view procSelfCgroup) {
  std::string own;
  for (const std::string& line : SplitLines(procSelfCgroup)) {
    if (!StartsWith(line, "0::")) continue;
    own = Trim(line.substr(3));
    if (own == "/") own.clear();
    else if (!own.empty() && own[0] == '/') own.erase(0, 1);
    break;
  }
  own = Trim(own);
  while (!own.empty() && own.front() == '/') own.erase(0, 1);
  while (!own.empty() && own.back() == '/') own.pop_back();
  return own;
}

// Inside an app.slice the new group becomes a direct child of that slice: own
// "user.slice/app.slice/a.scope" gives the parent "user.slice/app.slice". Elsewhere it goes below
// the own group. matchPath is relative to the cgroup root, as iptables wants it, and fsDir is the
// same group as a directory.
AppCgroupPaths ComputeAppCgroupPaths(const std::string& root, const std::string& own) {
  std::string parent = own;
  size_t slice = own.find("/app.slice");
  if (slice != std::string::npos) parent = own.substr(0, slice + std::string("/app.slice").size());
  AppCgroupPaths paths;
  paths.matchPath = JoinPath(parent, kAppCgroupLeaf);
  paths.parentFsDir = parent.empty() ? root : JoinPath(root, parent);
  paths.fsDir = JoinPath(root, paths.matchPath);
  return paths;
}

std::string FirstCgroup2Mount(std::string_view mountinfo) {
  for (const std::string& line : SplitLines(mountinfo)) {
    // The number of optional fields before the " - " separator varies, so the two sides are split
    // apart: the file system type is the first word after it, the mount point the fifth before it.
    size_t sep = line.find(" - ");
    if (sep == std::string::npos) continue;
    std::vector<std::string> after = SplitWhitespace(line.substr(sep + 3));
    if (after.empty() || after[0] != "cgroup2") continue;
    std::vector<std::string> before = SplitWhitespace(line.substr(0, sep));
    // Mount points with escaped characters are not used.
    if (before.size() >= 5 && !before[4].empty() && before[4][0] == '/' && IsSafeShellToken(before[4]) &&
        !Contains(before[4], ".."))
      return before[4];
  }
  return {};
}

// Nested cgroup paths can be longer than the 128 characters of a shell token, hence the separate
// limit. Refusing ".." keeps the joined directory below the cgroup root.
bool IsSafeCgroupMatchPath(std::string_view path) {
  if (path.empty() || path.size() > 512 || Contains(path, "..")) return false;
  for (char c : path)
    if (!IsSafeChar(c)) return false;
  return true;
}

// Turns a line of "iptables -S OUTPUT" into the words that follow "-D OUTPUT" to delete that rule.
// Lines that are not mark rules for the app cgroup give an empty string.
std::string AppRoutingMarkRule(std::string_view line) {
  static constexpr std::string_view kPrefix = "-A OUTPUT ";
  if (!StartsWith(line, kPrefix) || !Contains(line, kAppCgroupLeaf) || !Contains(line, "-m cgroup") ||
      !Contains(line, "-j MARK"))
    return {};
  // iptables prints a cgroup path that holds "/" in double quotes; the words
  // go to the tool as arguments, so the quotes are dropped as a shell would.
  std::string rule;
  for (std::string word : SplitWhitespace(line.substr(kPrefix.size()))) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
    if (!rule.empty()) rule += ' ';
    rule += word;
  }
  if (rule.empty() || rule.size() > 2048) return {};
  // One unexpected character rejects the whole rule; dropping just the character would describe a
  // different rule.
  for (char c : rule)
    if (!(IsSafeChar(c) || c == ' ' || c == '=')) return {};
  return rule;
}

std::string CgroupRoot() {
  struct statfs fs {};
  // The default directory can be a tmpfs or v1 hierarchy with cgroup v2 mounted elsewhere, so its
  // file system type is checked before the mount table is searched.
  if (statfs(kDefaultCgroupRoot, &fs) == 0 && fs.f_type == CGROUP2_SUPER_MAGIC) return kDefaultCgroupRoot;
  std::string mount = FirstCgroup2Mount(ReadFileToString("/proc/self/mountinfo"));
  return mount.empty() ? kDefaultCgroupRoot : mount;
}

void ResolveAppRoutingCgroupPaths() {
  if (!g_paths.fsDir.empty() && !g_paths.matchPath.empty()) return;
  g_cgroup_root = CgroupRoot();
  g_paths = ComputeAppCgroupPaths(g_cgroup_root, OwnCgroupPath(ReadFileToString("/proc/self/cgroup")));
}

const AppCgroupPaths& AppRoutingCgroupPaths() {
  ResolveAppRoutingCgroupPaths();
  return g_paths;
}

bool EnsureAppRoutingCgroup(std::string& error) {
  ResolveAppRoutingCgroupPaths();
  if (g_paths.fsDir.empty() || !IsSafeCgroupMatchPath(g_paths.matchPath)) {
    error = "invalid cgroup path for app routing";
    return false;
  }
  // mkdir makes one level, so the parent group must exist already. A group left from an earlier
  // run is accepted.
  if (mkdir(g_paths.fsDir.c_str(), 0755) != 0 && errno != EEXIST) {
    error =
        "failed to create app routing cgroup; enable cgroup v2 delegation for the user session or run "
        "the helper through a root-owned service";
    return false;
  }
  // Opening the file for writing proves that processes can be moved in, before any route or rule
  // depends on it.
  int fd = open(JoinPath(g_paths.fsDir, "cgroup.procs").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    error =
        "app routing cgroup is not writable; enable cgroup v2 delegation for the user session or run "
        "the helper through a root-owned service";
    return false;
  }
  close(fd);
  return true;
}

// A disabled policy succeeds without touching anything. The checks on apps, interface and default
// route come before the first change to the system. Steps done before a later failure stay until
// CleanupAppRoutingPolicy runs.
bool ApplyAppRoutingPolicy(const AppRoutingPolicy& policy, const std::string& tun,
                           const DefaultRouteInfo& default4, std::string& error) {
  if (!policy.enabled || policy.mode == "disabled") return true;
  if (policy.apps.empty()) {
    error = "selected app routing requires at least one app";
    return false;
  }
  if (!IsSafeInterfaceName(tun)) {
    error = "invalid TUN interface name for app routing";
    return false;
  }
  bool bypass = policy.mode == "bypassSelected";
  if (bypass && !default4.present()) {
    error = "original default route is unavailable for app bypass";
    return false;
  }
  // Tried before the cleanup, so that an unusable cgroup is reported while the earlier routing is
  // still in place.
  if (!EnsureAppRoutingCgroup(error)) return false;
  CleanupAppRoutingPolicy();
  g_app_routing_stop.store(false);
  // The cleanup removes the group's directory, so it has to be created again.
  if (!EnsureAppRoutingCgroup(error)) return false;

  std::vector<std::string> route, rule;
  if (bypass) {
    route = {"ip",  "route",         "replace", "default", "via", default4.gateway,
             "dev", default4.device, "table",   "1066"};
    rule = {"ip", "rule", "add", "fwmark", kMark, "lookup", "1066", "priority", "1066"};
  } else if (policy.mode == "vpnOnlySelected") {
    route = {"ip", "route", "replace", "default", "dev", tun, "table", "1067"};
    rule = {"ip", "rule", "add", "fwmark", kMark, "lookup", "1067", "priority", "1066"};
  } else {
    error = "unsupported app routing mode";
    return false;
  }
  // The route goes in before the rule, and the rule before the mark, so that marked packets find
  // their table filled from the start.
  if (!RunCommand(route).ok()) {
    error = "app routing command failed: " + CommandText(route);
    return false;
  }
  if (!RunQuiet(rule)) {
    error = "app routing command failed: " + CommandText(rule) + " >/dev/null 2>&1";
    return false;
  }
  // -C succeeds when the rule is already there; -A then does not run and no duplicate is added.
  if (!RunQuiet(MarkRuleArgs("-C", g_paths.matchPath)) &&
      !RunCommand(MarkRuleArgs("-A", g_paths.matchPath)).ok()) {
    error = "failed to install cgroup fwmark rule";
    return false;
  }
  RefreshAppRoutingCgroupMembership(policy);
  return true;
}

// Moves running processes whose name is in the policy into the app cgroup. The paths must have
// been resolved before, since this does not do it. Processes started later by a moved one inherit
// its cgroup.
void RefreshAppRoutingCgroupMembership(const AppRoutingPolicy& policy) {
  std::unordered_set<std::string> names;
  for (const std::string& app : policy.apps) names.insert(ToLowerAscii(app));
  if (names.empty()) return;
  DIR* proc = opendir("/proc");
  if (!proc) return;
  const std::string procs = JoinPath(g_paths.fsDir, "cgroup.procs");
  const long self = long(getpid());
  while (dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (name[0] < '0' || name[0] > '9') continue;
    long pid = 0;
    // The bound stops the loop at nine digits at most, which fits even a 32-bit long.
    for (const char* p = name; *p >= '0' && *p <= '9' && pid < 100000000; ++p) pid = pid * 10 + (*p - '0');
    // The helper itself stays out of the group, or its own traffic would be marked as well.
    if (pid < 1 || pid == self) continue;
    const std::string base = "/proc/" + std::to_string(pid);
    std::string comm = ToLowerAscii(Trim(ReadFileToString(base + "/comm")));
    bool match = !comm.empty() && names.count(comm);
    // The kernel cuts comm to 15 characters, so "gnome-control-center" shows up as
    // "gnome-control-c"; the file name of the executable still matches the full name.
    if (!match) {
      char target[4096];
      ssize_t n = readlink((base + "/exe").c_str(), target, sizeof target - 1);
      if (n > 0) {
        // readlink adds no terminating NUL, so the length comes from its return value.
        std::string exe(target, size_t(n));
        size_t slash = exe.rfind('/');
        if (slash != std::string::npos) exe.erase(0, slash + 1);
        exe = ToLowerAscii(exe);
        match = !exe.empty() && names.count(exe);
      }
    }
    // The result is ignored because a process may have ended since it was listed; the monitor's
    // next pass tries again.
    if (match) WriteWholeText(procs, std::to_string(pid));
  }
  closedir(proc);
}

// Takes the policy by value, so the loop works on its own copy. A newly started app can run for
// about 750 ms before it is moved.
void AppRoutingCgroupMonitor(AppRoutingPolicy policy) {
  using namespace std::chrono;
  constexpr auto kPeriod = milliseconds(750);
  constexpr auto kSlice = milliseconds(25);
  for (;;) {
    if (g_app_routing_stop.load() || g_should_stop) return;
    RefreshAppRoutingCgroupMembership(policy);
    // Sleeps the period in slices so that a stop is noticed at once.
    auto until = steady_clock::now() + kPeriod;
    while (steady_clock::now() < until) {
      if (g_app_routing_stop.load() || g_should_stop) return;
      // The last slice is cut to the time left; if that has just passed, the negative duration
      // does not sleep.
      std::this_thread::sleep_for(std::min<steady_clock::duration>(kSlice, until - steady_clock::now()));
    }
  }
}

// Undoes the routing in reverse: first the marks, then rules and tables, then the cgroup. Command
// failures are ignored, so it also works when just part of the setup, or none of it, is present.
void CleanupAppRoutingPolicy() {
  g_app_routing_stop.store(true);
  ResolveAppRoutingCgroupPaths();
  CommandResult listing =
      RunCommand({"iptables", "-t", "mangle", "-S", "OUTPUT"}, WithOutput(Output::capture, Output::discard));
  for (const std::string& line : SplitLines(listing.out)) {
    std::string rule = AppRoutingMarkRule(line);
    if (rule.empty()) continue;
    std::vector<std::string> args = {"iptables", "-t", "mangle", "-D", "OUTPUT"};
    for (const std::string& word : SplitWhitespace(rule)) args.push_back(word);
    RunQuiet(args);
  }
  // A readable listing tells which of the fixed rules are there at all.
  auto listed = [&](const std::string& matchPath) {
    // When the listing failed, deletion is tried regardless. The space after the path keeps it
    // from matching a longer path that begins the same way.
    return !listing.ok() || Contains(listing.out, "--path " + matchPath + " ") ||
           Contains(listing.out, "--path \"" + matchPath + "\" ");
  };
  const bool pathSafe = IsSafeCgroupMatchPath(g_paths.matchPath);
  if (pathSafe && listed(g_paths.matchPath)) RunQuiet(MarkRuleArgs("-D", g_paths.matchPath));
  if (listed(kLegacyMatchPath)) RunQuiet(MarkRuleArgs("-D", kLegacyMatchPath));
  RunIpBatch({{"rule del fwmark 0x66 lookup 1066", ""},
              {"rule del fwmark 0x66 lookup 1067", ""},
              {"route flush table 1066", ""},
              {"route flush table 1067", ""}},
             true);

  // Members go back to the parent group so that the leaf can be removed.
  std::string members = ReadFileToString(JoinPath(g_paths.fsDir, "cgroup.procs"));
  if (!Trim(members).empty()) {
    int fd = open(JoinPath(g_paths.parentFsDir, "cgroup.procs").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      // cgroup.procs takes one pid per write, so the list cannot be written back in one piece.
      for (const std::string& pid : SplitWhitespace(members)) {
        std::string text = pid + "\n";
        (void)!write(fd, text.data(), text.size());
      }
      close(fd);
    }
  }
  // rmdir fails while the group still has members; the directory then stays, and
  // EnsureAppRoutingCgroup accepts it next time.
  if (pathSafe) rmdir(g_paths.fsDir.c_str());
  // The inner directory goes first, because a cgroup with children cannot be removed.
  rmdir(JoinPath(g_cgroup_root, "tavin-vpn/app-routing").c_str());
  rmdir(JoinPath(g_cgroup_root, "tavin-vpn").c_str());
}

}  // namespace tavin::helper

#pragma once

// Test support for running the helper inside the namespaces that netns_run
// sets up: child processes with line-wise output, shell probes of the kernel
// state, and TCP peers in the upstream namespace.
#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tavin::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits for a standard-output line that begins with prefix; false on
    // timeout or when the process closed its output first.
    bool waitForLine(std::string_view prefix, int timeoutMs, std::string *line = nullptr);
    // Exit status (0-255), 128+signal for a signal, -1 on timeout.
    int waitForExit(int timeoutMs);
    void signal(int sig);
    pid_t pid() const { return pid_; }
    const std::vector<std::string> &lines() const { return lines_; }
    const std::string &errors() const { return err_; }
    std::string transcript() const;

private:
    void pump(int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1;
    int errFd_ = -1;
    std::string outBuffer_;
    std::string err_;
    std::vector<std::string> lines_;
    size_t consumed_ = 0;
    int status_ = -2;
};

// Output of a bash command line (test code only; the helper never uses a shell).
std::string Sh(const std::string &command);
int ShStatus(const std::string &command);

// Routes and rules of both families, links, the packet filter as iptables-save,
// ip6tables-save and nft list it, and the cgroups of the namespace. Built-in
// tables and chains that are empty with policy accept are left out: the
// iptables tools create them on first use.
std::string NetworkSnapshot();
std::string WithoutEmptyBuiltinTables(const std::string &listing);

enum class ConnectResult { connected, refused, timedOut, otherError };
ConnectResult TcpConnect(const std::string &address, int port, int timeoutMs);
// A listening socket bound inside the upstream namespace.
int ListenInUpstream(const std::string &address, int port);

// Sends a UDP datagram, a TCP SYN and (IPv4 only) an ICMP echo request to
// every target each period, from a thread of its own, until destroyed.
class TrafficProbe {
public:
    explicit TrafficProbe(const std::vector<std::string> &targets, int periodMs = 5);
    ~TrafficProbe();
    TrafficProbe(const TrafficProbe &) = delete;
    TrafficProbe &operator=(const TrafficProbe &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Named nft counters on what arrives in the upstream namespace from the
// client's veth, each with its own match ("ip daddr 198.51.100.70 udp").
class UpstreamCounters {
public:
    explicit UpstreamCounters(const std::vector<std::pair<std::string, std::string>> &counters);
    ~UpstreamCounters();
    std::map<std::string, long long> read() const;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

std::string MakeTempDir();
void WriteFile(const std::string &path, const std::string &text, int mode = 0644);
std::string ReadFile(const std::string &path);
long long NowMs();

} // namespace tavin::test

#pragma once

// Test support for running the helper inside the namespaces that netns_run
// sets up: child processes with line-wise output, shell probes of the kernel
// state, and TCP peers in the upstream namespace.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavin::test {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for a standard-output line that begins with prefix; false on
  // timeout or when the process closed its output first.
  bool waitForLine(std::string_view prefix, int timeoutMs, std::string* line = nullptr);
  // Exit status (0-255), 128+signal for a signal, -1 on timeout.
  int waitForExit(int timeoutMs);
  void signal(int sig);
  pid_t pid() const { return pid_; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& errors() const { return err_; }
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
std::string Sh(const std::string& command);
int ShStatus(const std::string& command);

// Routes, rules, packet-filter rules, links and cgroups of the namespace.
std::string NetworkSnapshot();

enum class ConnectResult { connected, refused, timedOut, otherError };
ConnectResult TcpConnect(const std::string& address, int port, int timeoutMs);
// A listening socket bound inside the upstream namespace.
int ListenInUpstream(const std::string& address, int port);

std::string MakeTempDir();
void WriteFile(const std::string& path, const std::string& text, int mode = 0644);
std::string ReadFile(const std::string& path);
long long NowMs();

}  // namespace tavin::test

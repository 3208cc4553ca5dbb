#include "netns_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavin::test {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const auto& e : extraEnv) envStore.push_back(e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);
  int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  out_ = outPipe[0];
  errFd_ = errPipe[0];
  if (rc != 0) throw std::runtime_error("spawn " + argv[0] + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
  if (status_ == -2 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (errFd_ >= 0) close(errFd_);
}

void ChildProcess::pump(int timeoutMs) {
  pollfd fds[2];
  int n = 0;
  if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
  if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
  if (n == 0) {
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 20)));
    return;
  }
  if (poll(fds, nfds_t(n), timeoutMs) <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (!fds[i].revents) continue;
    char buffer[4096];
    ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
    bool isOut = fds[i].fd == out_;
    if (r <= 0) {
      close(fds[i].fd);
      (isOut ? out_ : errFd_) = -1;
      continue;
    }
    if (!isOut) {
      err_.append(buffer, size_t(r));
      continue;
    }
    outBuffer_.append(buffer, size_t(r));
    size_t nl;
    while ((nl = outBuffer_.find('\n')) != std::string::npos) {
      lines_.push_back(outBuffer_.substr(0, nl));
      outBuffer_.erase(0, nl + 1);
    }
  }
}

bool ChildProcess::waitForLine(std::string_view prefix, int timeoutMs, std::string* line) {
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    while (consumed_ < lines_.size()) {
      const std::string& l = lines_[consumed_++];
      if (l.compare(0, prefix.size(), prefix) == 0) {
        if (line) *line = l;
        return true;
      }
    }
    long long left = deadline - NowMs();
    if (left <= 0 || out_ < 0) return false;
    pump(int(left));
  }
}

int ChildProcess::waitForExit(int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  while (status_ == -2) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    long long left = deadline - NowMs();
    if (left <= 0) return -1;
    pump(int(std::min<long long>(left, 10)));
  }
  while (out_ >= 0 || errFd_ >= 0) pump(100);
  return status_;
}

void ChildProcess::signal(int sig) { kill(pid_, sig); }

std::string ChildProcess::transcript() const {
  std::string text;
  for (const auto& l : lines_) text += "  out: " + l + "\n";
  text += "  err: " + err_;
  return text;
}

std::string Sh(const std::string& command) {
  ChildProcess child({"/bin/bash", "-c", command});
  child.waitForExit(30000);
  std::string out;
  for (const auto& l : child.lines()) out += l + "\n";
  return out;
}

int ShStatus(const std::string& command) {
  ChildProcess child({"/bin/bash", "-c", command});
  return child.waitForExit(30000);
}

std::string NetworkSnapshot() {
  return Sh(
      "ip -o link show | cut -d' ' -f2; ip -4 route show table all; ip -6 route show table all | grep -v fe80::; "
      "ip rule; "
      "ip -6 rule; iptables -S; iptables -t mangle -S; ip6tables -S; ip6tables -t mangle -S; "
      "find /sys/fs/cgroup -mindepth 1 -type d");
}

ConnectResult TcpConnect(const std::string& address, int port, int timeoutMs) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int error = rc == 0 ? 0 : errno;
  if (error == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, timeoutMs) <= 0) {
      close(fd);
      return ConnectResult::timedOut;
    }
    socklen_t len = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
  }
  close(fd);
  if (error == 0) return ConnectResult::connected;
  if (error == ECONNREFUSED) return ConnectResult::refused;
  return ConnectResult::otherError;
}

int ListenInUpstream(const std::string& address, int port) {
  int result = -1;
  // setns moves only the calling thread, so a thread of its own enters the namespace.
  std::thread([&] {
    const char* path = std::getenv("TAVIN_UPSTREAM_NETNS");
    int ns = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) return;
    close(ns);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd, 16) == 0) result = fd;
    else close(fd);
  }).join();
  return result;
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/helper-test-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
  chmod(templ.c_str(), 0755);
  return templ;
}

void WriteFile(const std::string& path, const std::string& text, int mode) {
  std::ofstream(path, std::ios::trunc) << text;
  chmod(path.c_str(), mode_t(mode));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tavin::test

#include "command_runner.h"

#include "text_scan.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavin::helper {

namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  bool open() { return pipe2(fd, O_CLOEXEC) == 0; }
  void closeEnd(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
};

}  // namespace

std::string ResolveTool(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::string dirs = kToolPath;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string candidate = dirs.substr(start, colon - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return {};
}

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  CommandResult result;
  if (argv.empty()) return result;
  std::string program = ResolveTool(argv[0]);
  if (program.empty()) return result;

  Pipe in, out, err;
  if ((options.feedInput && !in.open()) || (options.out == Output::capture && !out.open()) ||
      (options.err == Output::capture && !err.open()))
    return result;

  // vfork rather than posix_spawn: the child asks to be killed with the thread
  // that waits for it, so a helper killed outright (SIGKILL, OOM) leaves no `ip`
  // or `iptables` run behind that would change the network after the next
  // --cleanup has restored it. The child shares the helper's memory until it
  // execs: it only reads, makes system calls, and takes no signal before its
  // handlers are the defaults (all are blocked around the vfork).
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string pathVar = std::string("PATH=") + kToolPath;
  char* env[] = {pathVar.data(), const_cast<char*>("LC_ALL=C"), nullptr};
  const pid_t parent = getpid();
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return result;
  // Closed by a successful exec; else it carries the child's errno.
  Pipe execFailure;
  if (!execFailure.open()) {
    ::close(devNull);
    return result;
  }

  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pid_t pid = vfork();
  if (pid == 0) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    auto place = [devNull](Output mode, Pipe& pipe, int target) {
      switch (mode) {
        case Output::capture: return dup2(pipe.fd[1], target) >= 0;
        case Output::discard: return dup2(devNull, target) >= 0;
        case Output::forward: return target != 1 || dup2(2, 1) >= 0;
      }
      return false;
    };
    if (dup2(options.feedInput ? in.fd[0] : devNull, 0) < 0 || !place(options.out, out, 1) ||
        !place(options.err, err, 2))
      _exit(127);
    // Nothing else of the helper's reaches the tool.
    if (dup2(execFailure.fd[1], 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) < 0) _exit(127);
    close_range(4, ~0U, 0);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), args.data(), env);
    const int error = errno;
    (void)!write(3, &error, sizeof error);
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(devNull);
  if (pid < 0) return result;
  execFailure.closeEnd(1);
  int execError = 0;
  ssize_t got;
  do { got = read(execFailure.fd[0], &execError, sizeof execError); } while (got < 0 && errno == EINTR);
  if (got > 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    return result;
  }
  in.closeEnd(0);
  out.closeEnd(1);
  err.closeEnd(1);

  // Feed standard input and drain both outputs together so that no pipe fills up.
  size_t written = 0;
  if (!options.feedInput) in.closeEnd(1);
  if (in.fd[1] >= 0) fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
  for (;;) {
    pollfd fds[3];
    int n = 0;
    int inIndex = -1, outIndex = -1, errIndex = -1;
    if (in.fd[1] >= 0) {
      if (written >= options.input.size()) {
        in.closeEnd(1);
      } else {
        inIndex = n;
        fds[n++] = {in.fd[1], POLLOUT, 0};
      }
    }
    if (out.fd[0] >= 0) {
      outIndex = n;
      fds[n++] = {out.fd[0], POLLIN, 0};
    }
    if (err.fd[0] >= 0) {
      errIndex = n;
      fds[n++] = {err.fd[0], POLLIN, 0};
    }
    if (n == 0) break;
    if (poll(fds, nfds_t(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inIndex >= 0 && fds[inIndex].revents) {
      ssize_t w = write(in.fd[1], options.input.data() + written, options.input.size() - written);
      if (w > 0) written += size_t(w);
      else if (w < 0 && errno != EAGAIN && errno != EINTR) in.closeEnd(1);
    }
    auto drain = [](int index, pollfd* set, Pipe& pipe, std::string& sink) {
      if (index < 0 || !set[index].revents) return;
      char buffer[4096];
      ssize_t r = read(pipe.fd[0], buffer, sizeof buffer);
      if (r > 0) sink.append(buffer, size_t(r));
      else if (r == 0 || (errno != EINTR && errno != EAGAIN)) pipe.closeEnd(0);
    };
    drain(outIndex, fds, out, result.out);
    drain(errIndex, fds, err, result.err);
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.status = status;
  return result;
}

bool RunQuiet(const std::vector<std::string>& argv) {
  return RunCommand(argv, WithOutput(Output::discard, Output::discard)).ok();
}

std::string ExecCommandOutput(const std::vector<std::string>& argv) {
  return RunCommand(argv, WithOutput(Output::capture, Output::forward)).out;
}

std::string CommandText(const std::vector<std::string>& argv) { return Join(argv, " "); }

}  // namespace tavin::helper

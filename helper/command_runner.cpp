#include "command_runner.h"

#include "text_scan.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.feedInput) posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  auto route = [&](Output mode, Pipe& pipe, int target) {
    switch (mode) {
      case Output::capture: posix_spawn_file_actions_adddup2(&actions, pipe.fd[1], target); break;
      case Output::discard: posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0); break;
      case Output::forward:
        if (target == 1) posix_spawn_file_actions_adddup2(&actions, 2, 1);
        break;
    }
  };
  route(options.out, out, 1);
  route(options.err, err, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string pathVar = std::string("PATH=") + kToolPath;
  char* env[] = {pathVar.data(), const_cast<char*>("LC_ALL=C"), nullptr};

  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  in.closeEnd(0);
  out.closeEnd(1);
  err.closeEnd(1);
  if (rc != 0) return result;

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

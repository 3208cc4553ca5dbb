#pragma once

#include <string>
#include <vector>

namespace tavin::helper {

// Tools come only from these directories and run with this environment;
// nothing from the caller's environment reaches them.
inline constexpr const char* kToolPath = "/usr/sbin:/usr/bin:/sbin:/bin";

struct CommandResult {
  int status = -1;  // wait status; -1 when the tool could not be started
  std::string out;
  std::string err;
  bool ok() const { return status == 0; }
};

enum class Output {
  forward,  // to the helper's standard error (standard output carries status lines)
  capture,
  discard,
};

struct CommandOptions {
  Output out = Output::forward;
  Output err = Output::forward;
  bool feedInput = false;
  std::string input;
};

inline CommandOptions WithOutput(Output out, Output err) {
  CommandOptions options;
  options.out = out;
  options.err = err;
  return options;
}

// Absolute path of a tool found in kToolPath, or empty.
std::string ResolveTool(const std::string& name);

// Starts argv[0] (a tool name), never through a shell, and waits for it. The
// tool is killed should the helper die while it runs.
CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options = {});

// Runs a tool quietly and reports only whether it exited with status 0.
bool RunQuiet(const std::vector<std::string>& argv);

// Standard output of a tool; its standard error goes to the helper's.
std::string ExecCommandOutput(const std::vector<std::string>& argv);

// The tool's command line as a person would type it, for messages.
std::string CommandText(const std::vector<std::string>& argv);

}  // namespace tavin::helper

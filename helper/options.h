#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavin::helper {

struct HelperOptions {
  std::string libraryPath;
  std::string configPath;
  std::string datDir;
  std::string tunName;
  std::string bypassPrefixes;
  std::string policyText;
  bool killSwitch = false;
  bool cleanup = false;
  bool removeAppRouting = false;
  bool applyAppRouting = false;
  bool validateAppRouting = false;
};

enum class HelperMode { remove, apply, cleanup, run, validate, missingArguments };

HelperOptions ParseHelperOptions(const std::vector<std::string>& args);
HelperMode ChooseMode(const HelperOptions& options);
// True when a CapEff text is a 64-bit hexadecimal number with CAP_NET_ADMIN.
bool CapEffHasNetAdmin(std::string_view capEff);

// Prints one status line on standard output and flushes it.
void PrintLine(const std::string& line);

}  // namespace tavin::helper

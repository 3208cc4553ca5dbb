#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavin::helper {

struct AppRoutingPolicy {
  bool enabled = false;
  std::string mode = "disabled";
  std::vector<std::string> apps;
};

inline constexpr size_t kMaxPolicyBytes = 65536;

// Successive non-overlapping quoted tokens "[A-Za-z0-9][A-Za-z0-9_.+-]{0,120}".
std::vector<std::string> ScanQuotedTokens(std::string_view text);
// First value of "mode"\s*:\s*"([^"]+)", or empty.
std::string ScanModeValue(std::string_view text);

bool IsValidLinuxAppBypassPolicy(std::string_view text, std::string& error);
AppRoutingPolicy ParseAppRoutingPolicy(std::string_view text, std::string& error);

}  // namespace tavin::helper

/*
 * Turns the command line into a HelperOptions record and picks one mode from it.
 * ParseHelperOptions records what it recognises and skips the rest without a message; ChooseMode
 * then settles conflicting or incomplete combinations by a fixed precedence. The capability test
 * and the status output stand apart and keep no state.
 */
#include "options.h"

#include <cstdint>
#include <cstdio>

namespace tavin::helper {

HelperOptions ParseHelperOptions(const std::vector<std::string>& args) {
  HelperOptions o;
  struct ValueOption {
    const char* name;
    std::string* field;
    bool* flag;
  };
  // Three options write policyText, so the last one given supplies the text, while the flags of
  // the earlier ones stay set.
  const ValueOption values[] = {
      {"--lib", &o.libraryPath, nullptr},
      {"--config", &o.configPath, nullptr},
      {"--dat-dir", &o.datDir, nullptr},
      {"--tun", &o.tunName, nullptr},
      {"--bypass-prefixes", &o.bypassPrefixes, nullptr},
      {"--app-routing-policy", &o.policyText, nullptr},
      {"--apply-app-bypass-policy", &o.policyText, &o.applyAppRouting},
      {"--validate-app-bypass-policy", &o.policyText, &o.validateAppRouting},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--kill-switch") {
      o.killSwitch = true;
      continue;
    }
    if (arg == "--cleanup") {
      o.cleanup = true;
      continue;
    }
    if (arg == "--remove-app-bypass-policy") {
      o.removeAppRouting = true;
      continue;
    }
    for (const ValueOption& v : values) {
      if (arg != v.name) continue;
      // An option at the very end has no value and is ignored. Otherwise the next argument is
      // consumed whatever it looks like: "--tun --cleanup" sets tunName to "--cleanup" and leaves
      // the cleanup flag unset.
      if (i + 1 < args.size()) {
        *v.field = args[++i];
        if (v.flag) *v.flag = true;
      }
      break;
    }
  }
  return o;
}

// Precedence is remove, apply, cleanup, run, validate. With --cleanup, --lib and --config together
// the helper cleans up and starts no core.
HelperMode ChooseMode(const HelperOptions& o) {
  bool run = !o.libraryPath.empty() && !o.configPath.empty();
  if (o.cleanup || o.removeAppRouting || o.applyAppRouting || run) {
    if (o.removeAppRouting) return HelperMode::remove;
    if (o.applyAppRouting) return HelperMode::apply;
    if (o.cleanup) return HelperMode::cleanup;
    return HelperMode::run;
  }
  if (o.validateAppRouting) return HelperMode::validate;
  return HelperMode::missingArguments;
}

bool CapEffHasNetAdmin(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // A set top digit would be shifted out, so a seventeenth significant digit is refused; leading
    // zeros do not count.
    if (value > (UINT64_MAX >> 4)) return false;
    value = (value << 4) | uint64_t(d);
    ++digits;
  }
  // CAP_NET_ADMIN is capability 12, and 1 << 12 is 0x1000: "1000" passes, "0fff" does not.
  return digits > 0 && (value & 0x1000) != 0;
}

// Output to a pipe is block-buffered, so without the flush a reader waiting for READY would see
// nothing.
void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tavin::helper

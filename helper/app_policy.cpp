/*
 * Reads an app routing policy from JSON text by searching for markers and quoted words, without a
 * JSON parser. Validation and parsing share the same scanners, and parsing starts with validation.
 * Quoted words that are not policy keywords are taken as process names, wherever they stand in the
 * text.
 */
#include "app_policy.h"

#include <unordered_set>

#include "text_scan.h"

namespace tavin::helper {

namespace {

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsTokenTail(char c) { return IsAlnum(c) || c == '_' || c == '.' || c == '+' || c == '-'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The marker must match exactly, with no space or one space after the colon; otherwise the policy
// reads as not enabled.
bool HasEnabledMarker(std::string_view text) {
  return Contains(text, "\"enabled\":true") || Contains(text, "\"enabled\": true");
}

bool HasModeMarker(std::string_view text) {
  for (const char* marker : {"\"mode\":\"bypassSelected\"", "\"mode\":\"vpnOnlySelected\"",
                             "\"mode\": \"bypassSelected\"", "\"mode\": \"vpnOnlySelected\""})
    if (Contains(text, marker)) return true;
  return false;
}

bool IsValidationKeyword(const std::string& token) {
  return token == "mode" || token == "apps" || token == "enabled" || token == "bypassSelected" ||
         token == "vpnOnlySelected";
}

}  // namespace

// A token is one alphanumeric character and up to 120 tail characters, closed by a quote. A match
// continues behind its closing quote, so that quote cannot open another token; a failed match
// moves on by one character.
std::vector<std::string> ScanQuotedTokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"' || i + 1 >= text.size() || !IsAlnum(text[i + 1])) {
      ++i;
      continue;
    }
    size_t end = i + 2;
    while (end < text.size() && IsTokenTail(text[end]) && end - (i + 1) < 121) ++end;
    if (end < text.size() && text[end] == '"') {
      tokens.emplace_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      ++i;
    }
  }
  return tokens;
}

std::string ScanModeValue(std::string_view text) {
  static constexpr std::string_view kKey = "\"mode\"";
  size_t from = 0;
  for (;;) {
    size_t at = text.find(kKey, from);
    if (at == std::string_view::npos) return {};
    size_t p = at + kKey.size();
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p < text.size() && text[p] == ':') {
      ++p;
      while (p < text.size() && IsSpace(text[p])) ++p;
      if (p < text.size() && text[p] == '"') {
        size_t close = text.find('"', p + 1);
        // An empty value does not count, and the search goes on to the next "mode" key.
        if (close != std::string_view::npos && close > p + 1)
          return std::string(text.substr(p + 1, close - p - 1));
      }
    }
    from = at + 1;
  }
}

// A policy that is not enabled is valid whatever its mode or apps, but the size limit applies to
// it too. An enabled one needs a known mode marker and at least one token that is not a keyword.
bool IsValidLinuxAppBypassPolicy(std::string_view text, std::string& error) {
  error.clear();
  if (text.size() > kMaxPolicyBytes) {
    error = "policy is too large";
    return false;
  }
  if (!HasEnabledMarker(text)) return true;
  if (!HasModeMarker(text)) {
    error = "mode must be bypassSelected or vpnOnlySelected";
    return false;
  }
  for (const std::string& token : ScanQuotedTokens(text))
    if (!IsValidationKeyword(token)) return true;
  error = "enabled app bypass requires at least one process name";
  return false;
}

// A refused policy comes back disabled with error set, while empty text gives the same disabled
// policy with error empty, so callers tell the two apart by error.
AppRoutingPolicy ParseAppRoutingPolicy(std::string_view text, std::string& error) {
  AppRoutingPolicy policy;
  error.clear();
  if (text.empty()) return policy;
  if (!IsValidLinuxAppBypassPolicy(text, error)) return policy;
  policy.enabled = HasEnabledMarker(text);
  if (!policy.enabled) return policy;
  std::string mode = ScanModeValue(text);
  if (!mode.empty()) policy.mode = mode;
  std::unordered_set<std::string> taken;
  for (const std::string& token : ScanQuotedTokens(text)) {
    if (IsValidationKeyword(token) || token == "disabled") continue;
    // Names are compared in lower case and the first spelling is kept: "Firefox", "firefox" gives
    // just "Firefox".
    if (taken.insert(ToLowerAscii(token)).second) policy.apps.push_back(token);
  }
  return policy;
}

}  // namespace tavin::helper

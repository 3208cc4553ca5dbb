/*
 * Loads the proxy core as a shared library and picks the TUN name and proxy address out of its
 * JSON config by scanning text, with no JSON parser and no regard for nesting. The Match helpers
 * test one position and move a cursor, and the Extract functions try them at each quote. A
 * CoreLibrary has to be opened and bound before run, which calls through the bound pointer
 * unchecked.
 */
#include "core_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <vector>

#include "encoding.h"
#include "text_scan.h"

namespace tavin::helper {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-insensitive match of a literal at p; advances p past it.
bool MatchLiteral(std::string_view text, size_t& p, std::string_view literal) {
  // A literal longer than the rest of the text fails here, before any byte is compared. On failure
  // p stays where it was.
  if (p + literal.size() > text.size()) return false;
  for (size_t i = 0; i < literal.size(); ++i)
    if (Lower(text[p + i]) != Lower(literal[i])) return false;
  p += literal.size();
  return true;
}

void SkipSpace(std::string_view text, size_t& p) {
  while (p < text.size() && IsSpace(text[p])) ++p;
}

// "key"\s*:\s* at p.
bool MatchKey(std::string_view text, size_t& p, std::string_view key) {
  // A failed match may leave p in the middle of the key, so callers hand in a copy of their scan
  // position.
  if (!MatchLiteral(text, p, "\"") || !MatchLiteral(text, p, key) || !MatchLiteral(text, p, "\"")) return false;
  SkipSpace(text, p);
  if (!MatchLiteral(text, p, ":")) return false;
  SkipSpace(text, p);
  return true;
}

// "key"\s*:\s*"([^"]+)" at p.
bool MatchStringMember(std::string_view text, size_t p, std::string_view key, std::string& value) {
  if (!MatchKey(text, p, key) || !MatchLiteral(text, p, "\"")) return false;
  size_t close = text.find('"', p);
  // An empty value is no match, which lets the search go on to a later member with the same key.
  if (close == std::string_view::npos || close == p) return false;
  value = std::string(text.substr(p, close - p));
  return true;
}

// Leftmost "key"\s*:\s*"value" at or after from; stopAtLineBreak limits the
// search to the current line.
bool FindStringMember(std::string_view text, size_t from, std::string_view key, bool stopAtLineBreak,
                      std::string& value) {
  for (size_t p = from; p < text.size(); ++p) {
    if (text[p] == '"' && MatchStringMember(text, p, key, value)) return true;
    // Only the start of a match is held to the line; blanks around the colon may still include a
    // line break.
    if (stopAtLineBreak && (text[p] == '\n' || text[p] == '\r')) return false;
  }
  return false;
}

// Write permission for group or others fails the node whoever owns it, so a directory like /tmp
// fails despite its sticky bit.
bool IsTrustedNode(const struct stat& st, uid_t realUid) {
  return (st.st_uid == 0 || st.st_uid == realUid) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string ExtractTunName(std::string_view config) {
  for (size_t p = 0; p < config.size(); ++p) {
    if (config[p] != '"') continue;
    size_t q = p;
    if (MatchKey(config, q, "protocol") && MatchLiteral(config, q, "\"tun\"")) {
      std::string name;
      // Any later protocol:tun has its candidates inside this one's.
      return FindStringMember(config, q, "name", false, name) ? name : std::string();
    }
  }
  return {};
}

std::string ExtractProxyAddress(std::string_view config) {
  for (size_t p = 0; p < config.size(); ++p) {
    if (config[p] != '"') continue;
    size_t q = p;
    if (MatchKey(config, q, "vnext") && MatchLiteral(config, q, "[")) {
      std::string address;
      // A vnext without an address on its line does not end the search; the outer loop goes on to
      // the next one. In a config written on a single line the limit has no effect.
      if (FindStringMember(config, q, "address", true, address)) return address;
    }
  }
  return {};
}

bool ContainsSuccess(std::string_view decoded) {
  return Contains(decoded, "\"success\":true") || Contains(decoded, "\"success\": true");
}

std::string BuildCoreRequest(const std::string& datDir, const std::string& configPath) {
  return "{\"datDir\":\"" + JsonEscape(datDir) + "\",\"mphCachePath\":\"\",\"configPath\":\"" +
         JsonEscape(configPath) + "\"}";
}

bool IsTrustedLibraryPath(const std::string& path, uid_t realUid) {
  if (path.size() < 2 || path[0] != '/' || Contains(path, "/../") || path.back() == '/') return false;
  struct stat file {};
  if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !IsTrustedNode(file, realUid)) return false;
  size_t slash = path.rfind('/');
  // For "/core.so" the last slash is at 0 and the substring would be empty, so the root directory
  // is named outright.
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat directory {};
  return lstat(dir.c_str(), &directory) == 0 && S_ISDIR(directory.st_mode) && IsTrustedNode(directory, realUid);
}

CoreLibrary::~CoreLibrary() { close(); }

bool CoreLibrary::open(const std::string& path, std::string& error) {
  // RTLD_NOW resolves the library's functions at load time, so an undefined one fails here with a
  // message and not in the middle of a later call.
  handle_ = dlopen(path.c_str(), RTLD_NOW);
  if (!handle_) {
    const char* text = dlerror();
    error = text ? text : "unknown error";
    return false;
  }
  return true;
}

bool CoreLibrary::bindEntryPoints() {
  run_ = reinterpret_cast<RunFn>(dlsym(handle_, "CGoRunXray"));
  stop_ = reinterpret_cast<StopFn>(dlsym(handle_, "CGoStopXray"));
  return run_ && stop_;
}

bool CoreLibrary::run(const std::string& encodedRequest, std::string& result) {
  // The entry point takes a writable, NUL-terminated char*, so it gets a private copy that lives
  // until the call returns.
  std::vector<char> argument(encodedRequest.begin(), encodedRequest.end());
  argument.push_back('\0');
  // The returned text belongs to the library.
  char* response = run_(argument.data());
  if (!response) return false;
  result = response;
  return true;
}

void CoreLibrary::stop() {
  // Without a bound entry point this does nothing, so it may be called after a failed open or
  // after close.
  if (stop_) stop_();
}

void CoreLibrary::close() {
  if (handle_) dlclose(handle_);
  // Clearing the pointers makes a second close harmless, including the one from the destructor,
  // and keeps stop from calling into unloaded code.
  handle_ = nullptr;
  run_ = nullptr;
  stop_ = nullptr;
}

}  // namespace tavin::helper

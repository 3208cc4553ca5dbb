/*
 * Helpers that turn text from outside into forms the rest of the program can use: trimmed and
 * split strings, checked tokens, normalised IPv4 networks, JSON and Base64 text, and file
 * contents. Failure is told through the return value, an empty string or false, and the functions
 * keep no state between calls. The larger ones are built from the small ones: the CIDR list parser
 * trims each item, passes it through the token check, then normalises it, and the process status
 * lookup reads a file, splits it into lines and matches a key.
 */
#include "text_utils.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <unordered_set>

namespace tavin::helper {

namespace {
bool IsTrimChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsTrimChar(text[begin])) ++begin;
  while (end > begin && IsTrimChar(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

std::string JoinList(const std::vector<std::string>& items) { return Join(items, ","); }

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// A newline ends a line rather than separating two, so "a\n\nb\n" gives "a", "" and "b" with no
// empty entry after the last newline. A CR before the newline stays in the line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    lines.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> SplitWhitespace(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    // Trailing whitespace brings the loop here with nothing collected, and the test keeps that
    // from adding an empty word.
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool IsSafeChar(char c) {
  return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '/' || c == ':' || c == '_' || c == '@';
}

bool IsSafeShellToken(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  for (char c : text)
    if (!IsSafeChar(c)) return false;
  return true;
}

bool IsSafeInterfaceName(std::string_view text) {
  // IFNAMSIZ is 16 including the terminating NUL; "/" is never valid in a name.
  return IsSafeShellToken(text) && text.size() <= 15 && text[0] != '-' &&
         text.find('/') == std::string_view::npos && text != "." && text != "..";
}

bool IsIpv4Literal(const std::string& text) {
  in_addr addr{};
  return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

bool IsIpv6Literal(const std::string& text) {
  in6_addr addr{};
  return inet_pton(AF_INET6, text.c_str(), &addr) == 1;
}

std::string NormalizeIpv4Cidr(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos || text.find('/', slash + 1) != std::string_view::npos) return {};
  std::string address(text.substr(0, slash));
  std::string_view prefix = text.substr(slash + 1);
  // Two digits at most keep the sum below at 99 or less, so it cannot overflow before the check
  // against 32.
  if (prefix.empty() || prefix.size() > 2) return {};
  int bits = 0;
  for (char c : prefix) {
    if (c < '0' || c > '9') return {};
    bits = bits * 10 + (c - '0');
  }
  if (bits > 32) return {};
  in_addr addr{};
  if (inet_pton(AF_INET, address.c_str(), &addr) != 1) return {};
  uint32_t host = ntohl(addr.s_addr);
  // Shifting a 32-bit value by 32 is undefined, hence the separate case for /0. For /24 the shift
  // is 8 and the mask 0xFFFFFF00. Mask and address must both be in host byte order here.
  uint32_t mask = bits == 0 ? 0 : (0xFFFFFFFFu << (32 - bits));
  addr.s_addr = htonl(host & mask);
  char buffer[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr, buffer, sizeof buffer);
  return std::string(buffer) + "/" + std::to_string(bits);
}

std::vector<std::string> ParseIpv4CidrsCsv(std::string_view text) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  size_t start = 0;
  // After a trailing comma start equals the text's size; that last empty item fails the token
  // check and the loop then breaks.
  while (start <= text.size() && !text.empty()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string item = Trim(text.substr(start, comma - start));
    if (item.size() <= 32 && IsSafeShellToken(item)) {
      std::string normal = NormalizeIpv4Cidr(item);
      if (!normal.empty() && seen.insert(normal).second) out.push_back(normal);
    }
    if (comma == text.size()) break;
    start = comma + 1;
  }
  return out;
}

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  // With a signed char, bytes from 0x80 up would be negative and fall under the 0x20 test; as
  // unsigned they pass through, which leaves UTF-8 text intact.
  for (unsigned char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

std::string Base64Encode(std::string_view data) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(data.data()), data.size());
  if (!encoded) return {};
  std::string out(encoded);
  g_free(encoded);
  return out;
}

std::string Base64Decode(const std::string& text) {
  gsize length = 0;
  guchar* decoded = g_base64_decode(text.c_str(), &length);
  if (!decoded) return {};
  // The decoder's length is used because the decoded bytes may contain NUL.
  std::string out(reinterpret_cast<const char*>(decoded), length);
  g_free(decoded);
  return out;
}

// Reads to the end instead of asking for the size first, since files under /proc report a size of
// zero. A read error ends the loop and returns what was read so far.
std::string ReadFileToString(const std::string& path) {
  std::string out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return out;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  close(fd);
  return out;
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // The checks use the open descriptor, not the path, so they describe the same file that is read
  // below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      std::size_t(st.st_size) > maxBytes) {
    close(fd);
    return false;
  }
  char buffer[16384];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
    // The file may grow after fstat, so the limit is checked again on the bytes really read.
    if (out.size() > maxBytes) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
}

std::string ProcStatusValue(std::string_view statusText, std::string_view key) {
  for (const std::string& line : SplitLines(statusText)) {
    // The size test guards the index, and the colon test stops a key from matching a longer one:
    // "Vm" does not match "VmRSS:".
    if (line.size() > key.size() && StartsWith(line, key) && line[key.size()] == ':') {
      size_t i = key.size() + 1;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      return line.substr(i);
    }
  }
  return {};
}

std::string ReadProcStatusValue(std::string_view key) {
  return ProcStatusValue(ReadFileToString("/proc/self/status"), key);
}

std::string OneLine(std::string_view text, std::size_t maxBytes) {
  std::string out(text.substr(0, maxBytes));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  // The dots come on top of the cut text: "abcdef" with a limit of 4 becomes "abcd...".
  if (text.size() > maxBytes) out += "...";
  return out;
}

}  // namespace tavin::helper

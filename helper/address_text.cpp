/*
 * Checks texts against a character whitelist and the C library's address parser before they are
 * used as tool arguments. The token check is the base for both interface names and the items of a
 * CIDR list. CIDRs are rewritten to one network form, which the list parser relies on to recognise
 * duplicates. Input that fails gives false or an empty result.
 */
#include "address_text.h"

#include <arpa/inet.h>

#include <cstdint>
#include <unordered_set>

#include "text_scan.h"

namespace tavin::helper {

namespace {
bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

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
  // At most two digits keep bits at 99 or below, so the sum cannot overflow before the range
  // check.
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

// Compares the text after the first slash and does not check the address itself.
bool CoversSplitRoutes(std::string_view cidr) {
  size_t slash = cidr.find('/');
  return slash != std::string_view::npos && (cidr.substr(slash + 1) == "0" || cidr.substr(slash + 1) == "1");
}

}  // namespace tavin::helper

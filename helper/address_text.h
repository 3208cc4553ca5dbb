#pragma once

// Texts that may become a tool argument: safe tokens, interface names,
// IP address literals and IPv4 CIDRs.
#include <string>
#include <string_view>
#include <vector>

namespace tavin::helper {

// ASCII letter, digit, or one of - . / : _ @
bool IsSafeChar(char c);
// 1 to 128 safe characters: the only texts that may become a tool argument.
bool IsSafeShellToken(std::string_view text);
// A safe token that the kernel accepts as an interface name and that no tool
// can mistake for an option.
bool IsSafeInterfaceName(std::string_view text);

bool IsIpv4Literal(const std::string& text);
bool IsIpv6Literal(const std::string& text);
std::string NormalizeIpv4Cidr(std::string_view text);
std::vector<std::string> ParseIpv4CidrsCsv(std::string_view text);
// True for an IPv4 CIDR of prefix length 0 or 1: it spans a whole half of the
// address space or more.
bool CoversSplitRoutes(std::string_view cidr);

}  // namespace tavin::helper

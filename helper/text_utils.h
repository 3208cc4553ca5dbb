#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::helper {

// Blanks, tabs, CR and LF removed from both ends.
std::string Trim(std::string_view text);
// Items joined with `separator` between them.
std::string Join(const std::vector<std::string>& items, std::string_view separator);
std::string JoinList(const std::vector<std::string>& items);
std::string ToLowerAscii(std::string_view text);
std::vector<std::string> SplitLines(std::string_view text);
std::vector<std::string> SplitWhitespace(std::string_view text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool Contains(std::string_view text, std::string_view part);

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

// JSON string escaping: the usual five plus \u00XX for other control bytes.
std::string JsonEscape(std::string_view text);
std::string Base64Encode(std::string_view data);
std::string Base64Decode(const std::string& text);

// Whole file, or empty when it cannot be opened.
std::string ReadFileToString(const std::string& path);
// Reads a regular file of at most maxBytes into out; false otherwise.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// The value of "key:" in a /proc/<pid>/status text, leading blanks dropped.
std::string ProcStatusValue(std::string_view statusText, std::string_view key);
std::string ReadProcStatusValue(std::string_view key);

// Puts a foreign text on one line, capped at maxBytes.
std::string OneLine(std::string_view text, std::size_t maxBytes);

}  // namespace tavin::helper

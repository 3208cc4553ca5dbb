#pragma once

// Small scanners over plain text: trimming, splitting, joining, matching.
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

// Puts a foreign text on one line, capped at maxBytes.
std::string OneLine(std::string_view text, std::size_t maxBytes);

}  // namespace tavin::helper

/*
 * Byte-wise scanners that ignore the locale and keep no state; they read views and return strings
 * of their own, so a result may outlive the text it came from.
 */
#include "text_scan.h"

namespace tavin::helper {

namespace {
bool IsTrimChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Wider than IsTrimChar by \v and \f: SplitWhitespace splits at these two, while Trim leaves them.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// In a text of nothing but blanks begin reaches end, and the result is empty.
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

// A newline ends a line and does not open another: "a\n\nb\n" gives "a", "" and "b", and an empty
// text gives no lines. A CR before the newline stays in the line.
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
    // Trailing blanks leave an empty run here, which must not become a field.
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The cap excludes the dots: "abcdef" with a limit of 4 gives "abcd...", so the result can be
// three bytes longer than maxBytes.
std::string OneLine(std::string_view text, std::size_t maxBytes) {
  std::string out(text.substr(0, maxBytes));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  if (text.size() > maxBytes) out += "...";
  return out;
}

}  // namespace tavin::helper

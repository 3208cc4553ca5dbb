#pragma once

#include <string>
#include <string_view>

namespace tavin::helper {

// JSON string escaping: the usual five plus \u00XX for other control bytes.
std::string JsonEscape(std::string_view text);
std::string Base64Encode(std::string_view data);
std::string Base64Decode(const std::string& text);

}  // namespace tavin::helper

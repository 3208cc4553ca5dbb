/*
 * Escapes text for JSON strings and wraps GLib's base64 calls, copying each result into a
 * std::string and freeing GLib's buffer.
 */
#include "encoding.h"

#include <glib.h>

#include <cstdio>

namespace tavin::helper {

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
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
  // The explicit length keeps NUL bytes inside the decoded data.
  std::string out(reinterpret_cast<const char*>(decoded), length);
  g_free(decoded);
  return out;
}

}  // namespace tavin::helper

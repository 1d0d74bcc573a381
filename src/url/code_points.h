// Conversions between UTF-8 text and the code points the URL parser walks over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/ascii.h"

namespace quillora::url::detail {

// The code points of well-formed UTF-8 text; nothing for malformed input.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

inline bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
inline bool is_ascii_alpha(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
inline bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
inline char32_t to_ascii_lower(char32_t c) {
  return c < 0x80 ? static_cast<char32_t>(text::ascii_lower(static_cast<char>(c))) : c;
}

}  // namespace quillora::url::detail

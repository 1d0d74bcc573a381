// ASCII case folding, for names the protocols define as ASCII and case-insensitive. Unlike
// std::tolower it does not depend on the locale, so no setting changes what matches.
#pragma once

#include <string>
#include <string_view>

namespace quillora::text {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = ascii_lower(c);
  return lower;
}

}  // namespace quillora::text

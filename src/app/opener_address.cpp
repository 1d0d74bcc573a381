#include "app/opener_address.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "text/ascii.h"

namespace quillora {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = text::ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The byte "%XY" at `i` stands for, or -1 when there is no such escape there.
int escaped_byte(std::string_view text, std::size_t i) {
  if (text[i] != '%' || i + 2 >= text.size()) return -1;
  const int high = hex_value(text[i + 1]);
  const int low = hex_value(text[i + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Percent-decoded and lower-cased: how a mail program reads a field name.
std::string field_name(std::string_view encoded) {
  std::string name;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const int byte = escaped_byte(encoded, i);
    const char c = byte >= 0 ? static_cast<char>(byte) : encoded[i];
    if (byte >= 0) i += 2;
    name += text::ascii_lower(c);
  }
  return name;
}

bool kept_mail_field(std::string_view pair) {
  static constexpr std::array<std::string_view, 4> kept = {"to", "cc", "subject", "body"};
  const std::string name = field_name(pair.substr(0, pair.find('=')));
  return std::ranges::find(kept, name) != kept.end();
}

std::optional<url::Url> cut_mail(const url::Url& target) {
  std::string href = "mailto:" + target.path;
  std::string fields;
  if (target.query) {
    std::string_view rest = *target.query;
    while (!rest.empty()) {
      const auto end = rest.find('&');
      const std::string_view pair = rest.substr(0, end);
      if (!pair.empty() && kept_mail_field(pair)) {
        if (!fields.empty()) fields += '&';
        fields += pair;
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  if (!fields.empty()) href += "?" + fields;
  auto cut = url::parse(href);
  if (!cut) return std::nullopt;
  return *std::move(cut);
}

// The number before any parameter (";ext=", ";phone-context=", ...), in the characters a
// phone number is written with.
std::optional<url::Url> cut_phone(const url::Url& target) {
  const std::string_view number = std::string_view(target.path).substr(0, target.path.find(';'));
  std::string kept;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const int byte = escaped_byte(number, i);
    const char c = byte >= 0 ? static_cast<char>(byte) : number[i];
    if (byte >= 0) i += 2;
    if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
        std::string_view("+-.()*").find(c) != std::string_view::npos)
      kept += c;
    else if (c == '#')
      kept += "%23";
  }
  if (std::ranges::none_of(kept, [](unsigned char c) { return std::isdigit(c) != 0; }))
    return std::nullopt;
  auto cut = url::parse("tel:" + kept);
  if (!cut) return std::nullopt;
  return *std::move(cut);
}

}  // namespace

std::optional<url::Url> opener_address(const url::Url& target) {
  if (target.scheme == "mailto") return cut_mail(target);
  if (target.scheme == "tel") return cut_phone(target);
  return target;
}

}  // namespace quillora

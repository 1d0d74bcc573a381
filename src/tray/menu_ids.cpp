#include "tray/menu_ids.h"

#include <charconv>

namespace quillora::tray {

std::string area_id(std::size_t index) {
  return std::string(menu_id::area_prefix) + std::to_string(index);
}

std::optional<std::uint64_t> parse_area_index(std::string_view rest) {
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  for (const char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t index = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
  if (error != std::errc{} || end != rest.data() + rest.size()) return std::nullopt;
  return index;
}

}  // namespace quillora::tray

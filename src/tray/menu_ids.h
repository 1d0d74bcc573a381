// Reading the tray menu's entry ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora::tray {

// The index an `area:` id carries after its prefix: one or more decimal digits,
// optionally after a single "+", within 64 bits. Anything else reads as nothing.
std::optional<std::uint64_t> parse_area_index(std::string_view rest);

}  // namespace quillora::tray

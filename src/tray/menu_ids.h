// The tray menu's entry ids: what the menu gives its entries, what a click on one hands
// back, and what the launcher entry's actions name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::tray {

namespace menu_id {
inline constexpr std::string_view heading = "heading";
inline constexpr std::string_view no_areas = "none";  // the placeholder while there are none
inline constexpr std::string_view rotate = "rotate";
inline constexpr std::string_view edit = "edit";
inline constexpr std::string_view open = "open";
inline constexpr std::string_view overlay = "overlay";
inline constexpr std::string_view quit = "quit";
// Followed by the area's index, so two areas of the same name stay apart.
inline constexpr std::string_view area_prefix = "area:";
}  // namespace menu_id

// The id of the area at `index`.
std::string area_id(std::size_t index);

// The index an `area:` id carries after its prefix: one or more decimal digits,
// optionally after a single "+", within 64 bits. Anything else reads as nothing.
std::optional<std::uint64_t> parse_area_index(std::string_view rest);

}  // namespace quillora::tray

#include "tray/texts.h"

#include <algorithm>
#include <cstddef>

#include "text/unicode.h"

namespace quillora::tray {
namespace {

constexpr std::size_t longest_whole_title = 24;
constexpr std::size_t shortest_head_before_break = 12;
constexpr std::string_view ellipsis = "\u2026";
constexpr std::string_view tooltip_heading = "My focus right now";
constexpr std::string_view tooltip_without_areas = "Quillora \u2014 no focus areas set yet";
constexpr std::string_view current_marker = "\u25B8 ";
constexpr std::string_view other_indent = "   ";

// Only U+0020 counts as a word break; it never occurs inside a multi-byte sequence.
std::string_view shorten(std::string_view prefix) {
  const std::size_t last_space = prefix.rfind(' ');
  if (last_space != std::string_view::npos) {
    const std::string_view head = prefix.substr(0, last_space);
    if (text::count_code_points(head) >= shortest_head_before_break) return text::trim_end(head);
  }
  return text::trim_end(prefix);
}

}  // namespace

std::string shown_name(std::string_view name) {
  std::string shown(name);
  // U+0000 is the byte 0 in UTF-8, and no other character's encoding holds that byte.
  std::erase(shown, '\0');
  return shown;
}

std::optional<std::string> title_for(const focus::Focus& focus) {
  if (focus.current >= focus.areas.size()) return std::nullopt;
  const std::string name = shown_name(focus.areas[focus.current].name);
  if (text::count_code_points(name) <= longest_whole_title) return name;
  std::string title(shorten(text::cut_code_points(name, longest_whole_title)));
  title += ellipsis;
  return title;
}

std::string tooltip_for(const focus::Focus& focus) {
  if (focus.areas.empty()) return std::string(tooltip_without_areas);
  std::string tooltip(tooltip_heading);
  for (std::size_t index = 0; index < focus.areas.size(); ++index) {
    tooltip += '\n';
    tooltip += index == focus.current ? current_marker : other_indent;
    tooltip += shown_name(focus.areas[index].name);
  }
  return tooltip;
}

std::string badge_for(const focus::Focus& focus) {
  if (focus.current >= focus.areas.size()) return {};
  return std::to_string(focus.current + 1);
}

}  // namespace quillora::tray

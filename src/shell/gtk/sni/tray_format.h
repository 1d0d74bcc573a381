// How tray data is written for the StatusNotifierItem and dbusmenu protocols:
// pure text and pixel conversions, kept apart from D-Bus so they can be tested alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/input/accelerator.h"
#include "shell/tray.h"

namespace quillora::shell::gtk {

// The pixels as ARGB32 in network byte order (A, R, G, B bytes per pixel), as
// StatusNotifierItem's IconPixmap wants them. An image whose pixel buffer does not
// match its size is refused.
Result<std::vector<std::uint8_t>> argb32_network_order(const Image& image);

// An accelerator as a dbusmenu shortcut: modifier names ("Control", "Alt", "Shift",
// "Super") in the order written, followed by the key name, e.g. {"Control", "E"}.
std::vector<std::string> dbusmenu_shortcut(const Accelerator& accelerator);

// A label as dbusmenu shows it literally: an underscore marks a mnemonic there, so
// every underscore of the text is doubled.
std::string escape_mnemonics(std::string_view text);

// Text made safe for a field that hosts read as markup: &, < and > become entities.
std::string escape_markup(std::string_view text);

// A StatusNotifierItem tooltip: the first line of the text is its title, every
// line after it is its description. Text without a line feed is a title alone.
struct TooltipText {
  std::string title;
  std::string description;
  friend bool operator==(const TooltipText&, const TooltipText&) = default;
};
TooltipText split_tooltip(std::string_view text);

}  // namespace quillora::shell::gtk

// A short mark, such as the current focus area's number, drawn into the tray icon, for
// tray hosts that show the icon without the item's label.
#pragma once

#include <string_view>

#include "shell/tray.h"

namespace quillora::shell::gtk {

// `icon` with `badge` in a round disc in its bottom right corner, drawn for the icon's own
// size (never scaled afterwards, so a 16-pixel digit stays crisp): dark text on white
// with a dark ring, which stands out on light and dark panels alike and on the icon's
// own colours. An empty badge gives the icon unchanged.
Image with_badge(const Image& icon, std::string_view badge);

}  // namespace quillora::shell::gtk

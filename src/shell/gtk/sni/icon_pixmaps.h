// The tray icon in the sizes hosts pick from, as StatusNotifierItem pixmaps.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glib.h>

#include "base/error.h"
#include "shell/tray.h"

namespace quillora::shell::gtk {

struct IconPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;  // ARGB32, network byte order
  friend bool operator==(const IconPixmap&, const IconPixmap&) = default;
};

// The icon as given plus smaller copies of 22 and 16 pixels, since some hosts scale
// a single large pixmap poorly, each with `badge` drawn for its size (none when empty).
// No icon gives no pixmaps.
Result<std::vector<IconPixmap>> icon_pixmaps(const std::optional<Image>& icon,
                                             std::string_view badge);

// The a(iiay) value of the IconPixmap property (floating reference).
GVariant* pixmaps_variant(const std::vector<IconPixmap>& pixmaps);

}  // namespace quillora::shell::gtk

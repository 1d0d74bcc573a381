// The icon windows show where the window manager or the taskbar draws one.
#pragma once

#include "shell/tray.h"

namespace quillora::shell::gtk {

// For every window made from now on; an image whose pixels do not match its size is left
// out.
void set_default_window_icon(const Image& image);

}  // namespace quillora::shell::gtk

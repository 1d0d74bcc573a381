// The tray item's menu, built whole from a focus record.
#pragma once

#include <vector>

#include "base/error.h"
#include "focus/focus.h"
#include "shell/app.h"
#include "shell/tray.h"

namespace quillora::tray {

// The entries from top to bottom: the heading and one check item per area (or the
// placeholder), then rotation, edit, open, overlay and quit between separators.
std::vector<shell::MenuItem> menu_items(const focus::Focus& focus);

// The menu of `menu_items`, or the shell's error when it cannot be made.
Result<shell::Menu> build_menu(const shell::App& app, const focus::Focus& focus);

}  // namespace quillora::tray

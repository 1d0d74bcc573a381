// The menu-bar (tray) item: made once at start-up, then shown again after each change.
#pragma once

#include <string_view>

#include "base/error.h"
#include "focus/focus.h"
#include "shell/app.h"
#include "shell/tray.h"

namespace quillora::tray {

inline constexpr std::string_view tray_id = "quillora-focus";

// Registers the item with its title, tooltip, menu (opening on a left click) and the
// default window icon as a template image; the first error stops it.
Result<shell::Tray> build(const shell::App& app, const focus::Focus& focus);

// Shows `focus` on the item: title, tooltip and a rebuilt menu as one. When the menu
// cannot be built the old one stays; every failure is ignored. Does nothing before `build`.
void present(const shell::App& app, const focus::Focus& focus);

}  // namespace quillora::tray

// The accelerators of a menu's entries, read when the menu is made (the backend's
// create_menu), so that what shows the menu and what answers its keys read them no more.
#pragma once

#include <vector>

#include "base/error.h"
#include "shell/input/accelerator.h"
#include "shell/tray.h"

namespace quillora::shell {

// Every entry's accelerator but a separator's, by the entry's id; the first that cannot be
// read refuses the menu.
Result<MenuAccelerators> read_accelerators(const std::vector<MenuItem>& items);

}  // namespace quillora::shell

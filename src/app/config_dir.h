// Where the focus file lives.
#pragma once

#include <filesystem>

#include "shell/app.h"

namespace quillora {

// The shell's configuration directory for the application, or, when it cannot be
// resolved, "quillora-desktop" in the system's temporary directory. Asked afresh on
// every call; nothing is created.
std::filesystem::path config_dir(const shell::App& app);

}  // namespace quillora

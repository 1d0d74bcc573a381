// Where the focus file lives.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "shell/app.h"

namespace quillora {

// The shell's configuration directory for the application, or, when it cannot be
// resolved, "quillora-desktop" in the system's temporary directory. Asked afresh on
// every call. The temporary directory is shared by every user: the fallback is made
// there with mode 0700 when it is missing, and refused (an error) when it is not a
// directory of this user's own, so no one else can read or swap the focus file.
Result<std::filesystem::path> config_dir(const shell::App& app);

}  // namespace quillora

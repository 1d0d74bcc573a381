// Why a top-level load failed, in the program's words, from the engine's error.
#pragma once

#include <glib.h>

#include <optional>

#include "shell/window.h"

namespace quillora::shell::gtk {

// The failure `error` stands for, or nothing when it is no failure to reach the server
// (a cancelled load, a refused navigation, a download). `network_available` is what the
// system's network monitor says now: without a network every failure means offline.
std::optional<LoadFailure> classify_load_error(const GError* error, bool network_available);

}  // namespace quillora::shell::gtk

// The desktop's opener (xdg-open): it opens an address with the user's default
// application for its kind.
#pragma once

#include <glib.h>
#include <sys/types.h>

#include <string_view>

#include "base/error.h"

namespace quillora::shell::gtk {

inline constexpr const char* system_opener = "xdg-open";

// Starts `program`, found on PATH, with `uri` as its one argument and no shell between,
// with only the standard descriptors and `user_umask` (the app's own keeps everything
// private, which a browser started here must not inherit for the user's downloads).
// Nothing waits for it: a child watch on the default main context reaps it when it ends.
// Returns the child's process id.
Result<GPid> start_opener(const char* program, std::string_view uri, mode_t user_umask);

}  // namespace quillora::shell::gtk

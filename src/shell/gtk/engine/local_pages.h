// The application's own origin served to the engine: the compiled-in pages on their scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/config.h"
#include "shell/engine/local_pages.h"

namespace quillora::shell::gtk {

// Registers the scheme on `context`; `pages` must outlive the context.
void register_local_pages(WebKitWebContext* context, const std::vector<LocalPage>& pages);

}  // namespace quillora::shell::gtk

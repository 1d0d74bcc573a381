// The bridge in a window's user content: the page's invoke function, its carrier in the
// bridge's world (page_bridge.h) and the handler the carrier posts to. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillora::shell::gtk {

// Adds the bridge's two scripts to `content`, main frame only and at document start, ahead
// of any script added later (a window's initialization script may call the bridge), and
// registers the bridge's handler in its world.
void add_page_bridge(WebKitUserContentManager* content);

// The signal of `content` that carries a page's call, to be answered through its reply.
std::string bridge_call_signal();

}  // namespace quillora::shell::gtk

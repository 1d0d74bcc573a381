// The one way a user script is made: from its source, the script world it runs in, the
// frames it goes into and when. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

using UserScriptPtr = GPtr<WebKitUserScript, webkit_user_script_unref>;

// The world a page's own scripts run in, for a script they should see.
inline constexpr std::string_view page_world{};

// A script for webkit_user_content_manager_add_script; `world` is a script world's name,
// or `page_world`. It has no allow or block list of addresses: the frames alone say where
// it runs.
UserScriptPtr user_script(std::string_view source, std::string_view world,
                          WebKitUserContentInjectedFrames frames,
                          WebKitUserScriptInjectionTime time);

}  // namespace quillora::shell::gtk

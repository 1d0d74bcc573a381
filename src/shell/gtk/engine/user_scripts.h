// The one way a user script is put into pages: from its source, the script world it runs
// in, the frames it goes into and when, added to a view's user content manager. Main
// thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace quillora::shell::gtk {

// The world a page's own scripts run in, for a script they should see.
inline constexpr std::string_view page_world{};

// Adds the script to `content`; `world` is a script world's name, or `page_world`. It has
// no allow or block list of addresses: the frames alone say where it runs.
void add_user_script(WebKitUserContentManager* content, std::string_view source,
                     std::string_view world, WebKitUserContentInjectedFrames frames,
                     WebKitUserScriptInjectionTime time);

}  // namespace quillora::shell::gtk

#include "shell/gtk/engine/user_scripts.h"

#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

void add_user_script(WebKitUserContentManager* content, std::string_view source,
                     std::string_view world, WebKitUserContentInjectedFrames frames,
                     WebKitUserScriptInjectionTime time) {
  const std::string text(source);
  const std::string world_name(world);
  // The manager keeps its own reference.
  const GPtr<WebKitUserScript, webkit_user_script_unref> script(
      world.empty() ? webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr)
                    : webkit_user_script_new_for_world(text.c_str(), frames, time,
                                                       world_name.c_str(), nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace quillora::shell::gtk

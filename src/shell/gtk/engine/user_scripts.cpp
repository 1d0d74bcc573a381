#include "shell/gtk/engine/user_scripts.h"

#include <string>

namespace quillora::shell::gtk {

UserScriptPtr user_script(std::string_view source, std::string_view world,
                          WebKitUserContentInjectedFrames frames,
                          WebKitUserScriptInjectionTime time) {
  const std::string text(source);
  if (world.empty())
    return UserScriptPtr(webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr));
  const std::string world_name(world);
  return UserScriptPtr(webkit_user_script_new_for_world(text.c_str(), frames, time,
                                                        world_name.c_str(), nullptr, nullptr));
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/bridge/bridge_content.h"

#include "shell/gtk/bridge/page_bridge.h"
#include "shell/gtk/engine/user_scripts.h"

namespace quillora::shell::gtk {

void add_page_bridge(WebKitUserContentManager* content) {
  const std::string world(bridge_world_name);
  add_user_script(content, bridge_world_script(), bridge_world_name,
                  WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  add_user_script(content, bridge_script(), page_world, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(bridge_handler_name).c_str(), world.c_str());
}

std::string bridge_call_signal() {
  return "script-message-with-reply-received::" + std::string(bridge_handler_name);
}

}  // namespace quillora::shell::gtk

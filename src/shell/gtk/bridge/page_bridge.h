// The page-to-native command bridge: the page-global object pages call, the
// message it sends, and the reply that settles the page's promise.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

// The script message handler the bridge posts to. It lives in a script world of its
// own, injected into the main frame only, so that no page script, in particular none of
// a remote page framed by a local one, can post to it.
inline constexpr std::string_view bridge_handler_name = "quillora";
inline constexpr std::string_view bridge_world_name = "quillora-bridge";

// The largest message the bridge takes; a larger one is refused unread, so a page cannot
// make this process hold copies of huge strings. Real calls are well under 1 KiB.
inline constexpr std::size_t max_bridge_message_bytes = 64 * 1024;

// The text of a message the bridge's handler received: empty for anything but a string,
// nothing for one over `max_bridge_message_bytes`. The string's length is read from the
// engine's own value first, so an oversized one is never converted or copied here.
std::optional<std::string> bridge_message_text(JSCValue* message);

// Defines window.__QUILLORA__.core.invoke(command, args) -> Promise in the page's
// own world. Injected at document start in the main frame; it resolves with the
// parsed JSON result and rejects with the error text.
std::string_view bridge_script();

// Runs in the bridge's world of the main frame: carries the calls of the page's
// invoke function (DOM events holding JSON text) to the handler, with the address of the
// document that sent them, and its answers back.
std::string_view bridge_world_script();

// What the bridge's world posts: {"document": the sender's address, "call": the page's
// call as JSON text}.
struct BridgeMessage {
  std::string document;
  std::string call;
};
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// One pending answer to a page. Main thread only; an unanswered reply is
// rejected when dropped, so a page's promise never hangs on a lost answer.
class PageReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PageReply();
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  void send(const Result<nlohmann::json>& result);

 private:
  GPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply_;
  GObjectPtr<JSCContext> context_;
  bool sent_ = false;
};

}  // namespace quillora::shell::gtk

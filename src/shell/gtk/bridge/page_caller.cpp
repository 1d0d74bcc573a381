#include "shell/gtk/bridge/page_caller.h"

#include "shell/dispatch.h"
#include "shell/engine/local_pages.h"
#include "shell/gtk/bridge/page_bridge.h"
#include "shell/invoke.h"
#include "url/origin.h"

namespace quillora::shell::gtk {

Result<CallerCall> read_page_call(std::string_view label, std::string_view posted,
                                  std::string_view committed_uri) {
  auto message = parse_bridge_message(posted);
  if (!message) return std::unexpected(message.error());
  const std::string& document = message->document;
  if (!url::same_origin(document, committed_uri)) {
    auto call = parse_page_call(message->call);
    if (!call) return std::unexpected(call.error());
    return std::unexpected(refused_error(call->command));
  }
  const auto origin = url::origin_of(document);
  Caller caller{std::string(label), is_local_uri(document),
                origin ? url::serialise(*origin) : std::string()};
  return CallerCall{std::move(caller), std::move(message->call)};
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/bridge/bridge_calls.h"

#include <memory>
#include <utility>

#include "shell/gtk/bridge/page_bridge.h"
#include "shell/gtk/bridge/page_caller.h"
#include "shell/invoke.h"

namespace quillora::shell::gtk {
namespace {

std::shared_ptr<PageReply> keep_reply(const MainThread& main, WebKitScriptMessageReply* reply,
                                      JSCContext* context) {
  // Whoever drops the last copy, WebKit is only ever touched on the main thread.
  return std::shared_ptr<PageReply>(new PageReply(reply, context), [main](PageReply* pending) {
    if (main.is_current())
      delete pending;
    else
      main.post([pending] { delete pending; });
  });
}

}  // namespace

void answer_bridge_message(const MainThread& main, std::string_view label,
                           std::string_view committed_uri, const std::string& message,
                           WebKitScriptMessageReply* raw_reply, JSCContext* context,
                           const BridgeCallSite& site) {
  auto reply = keep_reply(main, raw_reply, context);
  Responder responder([main, reply](Result<nlohmann::json> result) {
    if (main.is_current())
      reply->send(result);
    else
      main.post([reply, result = std::move(result)] { reply->send(result); });
  });
  auto read = read_page_call(label, message, committed_uri);
  if (!read) return responder.reject(read.error());
  if (site.app == nullptr)
    return responder.reject(not_found_error("the application is not running"));
  const CallSite call_site{*site.app, site.config, site.handler, std::move(read->caller),
                           site.window};
  dispatch_page_call(call_site, read->call, std::move(responder));
}

}  // namespace quillora::shell::gtk

// A message the page bridge posted, read as a page call and dispatched, with its answer
// sent back to the page exactly once, on the main thread, whichever thread answers.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/config.h"
#include "shell/dispatch.h"
#include "shell/gtk/glib/main_thread.h"

namespace quillora::shell::gtk {

// What a page call is dispatched against; `app` is null until the application runs.
struct BridgeCallSite {
  const App* app = nullptr;
  const Config& config;
  const CommandHandler& handler;
  Window window;
};

// Called on the main thread for a message posted in the window `label`, whose committed
// document is `committed_uri`; the caller is the document that sent it, while it is the
// window's page.
void answer_bridge_message(const MainThread& main, std::string_view label,
                           std::string_view committed_uri, const std::string& message,
                           WebKitScriptMessageReply* reply, JSCContext* context,
                           const BridgeCallSite& site);

}  // namespace quillora::shell::gtk

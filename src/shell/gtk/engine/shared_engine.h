// The web engine every window shares, made when the first window needs it: the context and
// settings (see make_web_engine), and the watch on the engine's files (see EngineWatch).
// Main thread only.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/gtk/engine/engine_watch.h"
#include "shell/gtk/engine/web_engine.h"
#include "shell/gtk/process/app_folders.h"

namespace quillora::shell::gtk {

struct SharedEngineOptions {
  const AppFolders* folders = nullptr;  // must outlive the engine
  std::string program_name;             // prefixes what goes to standard error
  // Served on the local scheme; must outlive the engine.
  const std::vector<LocalPage>* pages = nullptr;
  bool software_only = false;
};

class SharedEngine {
 public:
  // The sandbox proxies the session bus for the web processes, and the engine ends this
  // process when the bus its address names cannot be reached; the app needs the bus for
  // its tray anyway, so that is refused here, before any page loads. `replaced` hears, once,
  // why the engine on disk is no longer this process's (see EngineWatch).
  static Result<std::unique_ptr<SharedEngine>> make(
      GApplication* application, const SharedEngineOptions& options,
      std::function<void(const std::string& reason)> replaced);
  SharedEngine(const SharedEngine&) = delete;
  SharedEngine& operator=(const SharedEngine&) = delete;

  WebKitWebContext* context() const { return engine_.context.get(); }
  WebKitSettings* settings() const { return engine_.settings.get(); }
  // Why web pages run without their sandbox, when they do.
  const std::optional<std::string>& unconfined_because() const {
    return engine_.unconfined_because;
  }
  bool may_start_web_process() { return watch_.may_start_web_process(); }

 private:
  SharedEngine(const SharedEngineOptions& options,
               std::function<void(const std::string& reason)> replaced);

  EngineWatch watch_;  // first: notes the engine's files before its first process starts
  WebEngine engine_;
};

// What tells the user their web pages run unconfined: standard error is not seen from a
// start at login or from the launcher.
Notification unconfined_pages_notice(const std::string& product_name, const std::string& reason);

}  // namespace quillora::shell::gtk

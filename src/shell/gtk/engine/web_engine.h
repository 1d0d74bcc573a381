// The web engine every window shares: one context with the app's data and cache folders,
// cookies kept on disk, the sandbox where the machine allows it, the app's own pages, the
// user's spelling languages, and the settings every view takes. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/config.h"
#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

struct WebEngine {
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitSettings> settings;
  // Why web pages run without the sandbox, and what to do, when they do.
  std::optional<std::string> unconfined_because;
};

struct WebEngineOptions {
  std::filesystem::path data_dir, cache_dir;  // the app's (see AppFolders)
  std::string program_name;                   // prefixes what goes to standard error
  // Served on the local scheme; must outlive the engine.
  const std::vector<LocalPage>* pages = nullptr;
  bool software_only = false;  // no GPU render node: no hardware compositing
};

WebEngine make_web_engine(const WebEngineOptions& options);

}  // namespace quillora::shell::gtk

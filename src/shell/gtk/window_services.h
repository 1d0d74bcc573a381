// What each new window is given: the web engine every window shares (made for the first),
// the backend's callbacks, and the page services its views are joined to (notifications,
// permission requests, downloads). Beside gtk_backend.cpp rather than in a room: it joins
// the window (window/) to the engine (engine/) and to the page services of the permissions
// and downloads rooms, which no room below sees together. Main thread only.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/gtk/downloads/downloads.h"
#include "shell/gtk/engine/shared_engine.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/permissions/permission_requests.h"
#include "shell/gtk/permissions/web_notifications.h"
#include "shell/gtk/process/app_folders.h"
#include "shell/gtk/process/idle_memory.h"
#include "shell/gtk/window/desktop_window.h"
#include "shell/gtk/window/window_set.h"

namespace quillora::shell::gtk {

// The backend's side of every window (see WindowServices).
struct WindowHooks {
  std::function<void(DesktopWindow&, std::string message, WebKitScriptMessageReply*, JSCContext*)>
      on_page_call;
  std::function<void(DesktopWindow&)> on_close;
  std::function<bool(guint keyval, GdkModifierType state)> menu_key;
  // The engine on disk is no longer this process's (see EngineWatch), once, after
  // standard error was told.
  std::function<void(const std::string& reason)> engine_replaced;
};

struct WindowSources {
  const Config* config = nullptr;
  const GtkBackendOptions* options = nullptr;
  const std::optional<App>* app = nullptr;  // the program's handle, once it runs
  const AppFolders* folders = nullptr;
  const std::vector<LocalPage>* pages = nullptr;  // served on the local scheme
  bool software_only = false;
  mode_t user_umask = 0;  // the user's (see PrivateFiles::user_umask): downloads get it
};

class WindowMaker {
 public:
  // Everything given must outlive the maker; `windows` is where new windows go.
  WindowMaker(GApplication* application, WindowSources sources, WindowSet& windows,
              WindowHooks hooks);
  WindowMaker(const WindowMaker&) = delete;
  WindowMaker& operator=(const WindowMaker&) = delete;

  // Makes the window for `options` and adds it to the windows; fails for a label missing or
  // taken, or when the engine cannot be made.
  Result<DesktopWindow*> add(WindowOptions options);
  // Downloads still running are cancelled, and leave nothing in the download folder.
  void end_downloads() { downloads_.reset(); }

 private:
  Result<SharedEngine*> engine();

  GApplication* application_;
  WindowSources sources_;
  WindowSet& windows_;
  WindowHooks hooks_;
  // Before the windows, which they serve; after the application, which they use.
  std::unique_ptr<WebNotifications> notifications_;
  std::unique_ptr<PermissionRequests> permission_requests_;  // asks notifications_
  std::unique_ptr<Downloads> downloads_;
  std::unique_ptr<IdleMemory> idle_memory_;  // made with the engine
  std::unique_ptr<SharedEngine> engine_;
};

}  // namespace quillora::shell::gtk

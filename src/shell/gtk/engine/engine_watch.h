// Whether the web engine and the program this process runs are still the ones on disk. A
// package upgrade replaces them under a process that runs for days; a web process started
// from the new engine's helper may not speak to the old engine in this process, and the
// engine then ends this process. So a new web process starts only while the engine's
// files are the ones this process began with, and the program hears, once, that a restart
// is due. The engine's own end (its fatal error, a SIGTRAP) cannot be stopped where its
// files are broken from the start (an upgrade half unpacked at login), but it leaves a mark:
// the next start holds its pages and says so rather than end the same way, and the start
// after that tries again. Main thread only.
// Workaround: WebKitGTK 2.50 ends the UI process when a web process from an upgraded helper
// cannot speak to it; no upstream report found. Remove when the engine refuses such a
// process without ending this one.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_loop_call.h"
#include "upgrade/replaced_files.h"

namespace quillora::shell::gtk {

class EngineWatch {
 public:
  // Notes the files as they are now, and where the engine's end leaves its mark
  // (`end_mark`, in a folder made here). `replaced` hears the first reason found, once,
  // from the main loop.
  EngineWatch(std::filesystem::path end_mark,
              std::function<void(const std::string& reason)> replaced);
  ~EngineWatch();
  EngineWatch(const EngineWatch&) = delete;
  EngineWatch& operator=(const EngineWatch&) = delete;

  // Whether a new web process may be started: the engine's libraries and helpers are the
  // ones this process began with. Checks again each time it says yes.
  bool may_start_web_process();

 private:
  struct Helper {
    std::string path;
    upgrade::FileId at_start;
  };
  // Looks at the files again; remembers and reports what it finds.
  void check();
  void tell(std::string reason);
  static void on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self);

  std::function<void(const std::string&)> replaced_;
  std::string program_path_;
  std::vector<Helper> helpers_;
  std::vector<GObjectPtr<GFileMonitor>> monitors_;
  bool engine_replaced_ = false;
  bool told_ = false;
  MainLoopCall settle_;  // an upgrade replaces many files: look once it is done
  MainLoopCall tell_;
};

}  // namespace quillora::shell::gtk

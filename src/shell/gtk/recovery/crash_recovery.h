// Brings a window's page back when the web process behind it ends (a crash, a signal,
// the out-of-memory killer): the page reloads by itself, later each time it keeps
// happening, and after three times within a minute the window shows the program's own
// page saying so, whose button reloads it (see crash_history.h). Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_loop_call.h"
#include "shell/recovery/crash_history.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

// What crash recovery asks of its window.
struct CrashRecoveryWindow {
  // Whether the window has asked for its page; until then nothing is brought back.
  std::function<bool()> page_asked_for;
  // Whether a web process may start (not once the engine on disk was replaced); when not,
  // `hold_page` is called instead of reloading.
  std::function<bool()> may_start_web_process;
  std::function<void()> hold_page;
};

class CrashRecovery {
 public:
  // `crash_page` gives the page to show after repeated crashes; empty: such a window
  // keeps reloading at the longest delay. `start_uri` is loaded when the view had no
  // page of its own yet. `program_name` prefixes what goes to standard error.
  CrashRecovery(WebKitWebView* view, std::string label, UnreachablePage crash_page,
                std::string start_uri, std::string program_name, CrashRecoveryWindow window);
  ~CrashRecovery();
  CrashRecovery(const CrashRecovery&) = delete;
  CrashRecovery& operator=(const CrashRecovery&) = delete;

 private:
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  void terminated(WebKitWebProcessTerminationReason reason);
  void reload_after(std::chrono::milliseconds delay);
  std::string page_uri() const;

  CrashRecoveryWindow window_;
  GObjectPtr<WebKitWebView> view_;
  std::string label_;
  UnreachablePage crash_page_;
  std::string start_uri_;
  std::string program_name_;
  CrashHistory history_;
  MainLoopCall reload_;
};

}  // namespace quillora::shell::gtk

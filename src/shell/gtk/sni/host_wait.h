// Tells once that no tray host shows the tray item, after a grace period without one:
// from creation, or from the moment the last host went away. Fed every report of the
// watcher registration. Main thread only.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

#include "shell/gtk/glib/main_loop_call.h"
#include "shell/sni/host_presence.h"

namespace quillora::shell::gtk {

class HostWait {
 public:
  // The grace after start begins here.
  HostWait(std::chrono::milliseconds grace, std::function<void()> on_unseen);
  HostWait(const HostWait&) = delete;
  HostWait& operator=(const HostWait&) = delete;

  void observe(bool host_seen);

 private:
  void apply(HostAction action);
  void start_timer();

  guint grace_ms_;
  std::function<void()> on_unseen_;
  HostPresence presence_;
  MainLoopCall timer_;
};

}  // namespace quillora::shell::gtk

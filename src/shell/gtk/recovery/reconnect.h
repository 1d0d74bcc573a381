// Brings a window back to its page after the page could not be loaded: at once when the
// system's network monitor reports the network back, at once when the window is shown
// again, and otherwise after a delay that doubles with every failed attempt, counted only
// while the window is shown. Main thread only.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_loop_call.h"

namespace quillora::shell::gtk {

inline constexpr std::chrono::milliseconds first_retry_delay{2000};
inline constexpr std::chrono::milliseconds longest_retry_delay{std::chrono::minutes(3)};

// The wait before attempt `attempt` (0 for the first retry): `first`, doubled for each
// attempt after it, never more than `longest`.
std::chrono::milliseconds retry_delay(std::chrono::milliseconds first, unsigned attempt,
                                      std::chrono::milliseconds longest = longest_retry_delay);

class Reconnect {
 public:
  // `retry` starts loading the page again; its failure comes back through failed().
  Reconnect(GtkWidget* window, std::chrono::milliseconds first_delay, std::function<void()> retry);
  ~Reconnect();
  Reconnect(const Reconnect&) = delete;
  Reconnect& operator=(const Reconnect&) = delete;

  // The page could not be loaded: wait for the next chance to try again.
  void failed();
  // The page loaded: stop trying and start the next failure from the first delay.
  void succeeded();
  bool waiting() const { return waiting_; }

 private:
  void schedule();
  void retry_now();
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static void on_visibility(GObject*, GParamSpec*, gpointer self);

  GObjectPtr<GtkWidget> window_;
  GObjectPtr<GNetworkMonitor> monitor_;
  std::chrono::milliseconds first_delay_;
  std::function<void()> retry_;
  MainLoopCall timer_;
  unsigned attempt_ = 0;
  bool waiting_ = false;
  bool network_available_ = true;
};

}  // namespace quillora::shell::gtk

// While no window is on screen, after a while, the engine and this process give back what
// they keep only to be quick: the engine's in-memory caches of decoded resources and its
// back/forward pages, and this process's freed heap. Pages go on running: their timers,
// sockets and notifications are untouched. The caches come back when a window shows.
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace quillora::shell::gtk {

// When to give memory back and take the caches again; what that means is given.
class IdleMemory {
 public:
  IdleMemory(std::chrono::milliseconds delay, std::function<void()> release,
             std::function<void()> restore);
  ~IdleMemory();
  IdleMemory(const IdleMemory&) = delete;
  IdleMemory& operator=(const IdleMemory&) = delete;

  // Whether any window is on screen now; called whenever one is shown or hidden.
  void on_screen(bool any);

  bool released() const { return released_; }

 private:
  static gboolean on_delay(gpointer self);

  std::chrono::milliseconds delay_;
  std::function<void()> release_;
  std::function<void()> restore_;
  guint timer_ = 0;
  bool released_ = false;
};

// The engine's smallest caches, at once, and this process's freed heap back to the system.
void release_engine_memory(WebKitWebContext* context);
// The caches a browser keeps, as before.
void restore_engine_caches(WebKitWebContext* context);

}  // namespace quillora::shell::gtk

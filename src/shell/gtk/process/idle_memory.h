// While no window is on screen, after a while, the app hands the heap it freed but still
// holds back to the system. Pages go on running: their timers, sockets and notifications
// are untouched. The engine's one memory knob that can be turned at run time, its cache
// model, is left alone: turned down to give its in-memory caches back, it shrinks the disk
// cache with them (8.5 MB to 1.2 MB within a hidden minute), and the next start fetches
// the web app again.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

#include "shell/gtk/glib/main_loop_call.h"

namespace quillora::shell::gtk {

// When to give memory back: once every window has been hidden for `delay`, once for each
// time they are; what that means is given.
class IdleMemory {
 public:
  IdleMemory(std::chrono::milliseconds delay, std::function<void()> release);
  IdleMemory(const IdleMemory&) = delete;
  IdleMemory& operator=(const IdleMemory&) = delete;

  // Whether any window is on screen now; called whenever one is shown or hidden.
  void on_screen(bool any);

  bool released() const { return released_; }

 private:
  std::chrono::milliseconds delay_;
  std::function<void()> release_;
  MainLoopCall timer_;
  bool released_ = false;
};

// Heap this process freed but glibc keeps for later, back to the system.
void return_freed_heap();

}  // namespace quillora::shell::gtk

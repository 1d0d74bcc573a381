#include "shell/gtk/idle_memory.h"

#include <malloc.h>

#include <utility>

namespace quillora::shell::gtk {

IdleMemory::IdleMemory(std::chrono::milliseconds delay, std::function<void()> release)
    : delay_(delay), release_(std::move(release)) {}

IdleMemory::~IdleMemory() {
  if (timer_ != 0) g_source_remove(timer_);
}

void IdleMemory::on_screen(bool any) {
  if (any) {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
    released_ = false;
    return;
  }
  if (timer_ != 0 || released_) return;
  timer_ = g_timeout_add(static_cast<guint>(delay_.count()), on_delay, this);
}

gboolean IdleMemory::on_delay(gpointer self) {
  auto& idle = *static_cast<IdleMemory*>(self);
  idle.timer_ = 0;
  idle.released_ = true;
  idle.release_();
  return G_SOURCE_REMOVE;
}

void return_freed_heap() {
  malloc_trim(0);
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/process/idle_memory.h"

#include <malloc.h>

#include <utility>

namespace quillora::shell::gtk {

IdleMemory::IdleMemory(std::chrono::milliseconds delay, std::function<void()> release)
    : delay_(delay), release_(std::move(release)) {}

void IdleMemory::on_screen(bool any) {
  if (any) {
    timer_.cancel();
    released_ = false;
    return;
  }
  if (timer_.pending() || released_) return;
  timer_.after(delay_, [this] {
    released_ = true;
    release_();
  });
}

void return_freed_heap() {
  malloc_trim(0);
}

}  // namespace quillora::shell::gtk

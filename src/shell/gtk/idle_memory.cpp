#include "shell/gtk/idle_memory.h"

#include <malloc.h>

#include <utility>

namespace quillora::shell::gtk {

IdleMemory::IdleMemory(std::chrono::milliseconds delay, std::function<void()> release,
                       std::function<void()> restore)
    : delay_(delay), release_(std::move(release)), restore_(std::move(restore)) {}

IdleMemory::~IdleMemory() {
  if (timer_ != 0) g_source_remove(timer_);
}

void IdleMemory::on_screen(bool any) {
  if (any) {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
    if (released_) restore_();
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

void release_engine_memory(WebKitWebContext* context) {
  // Web processes drop decoded resources and back/forward pages down to this model's
  // capacities. The disk cache is the network process's and stays for the next start.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Heap this process freed but glibc keeps for later.
  malloc_trim(0);
}

void restore_engine_caches(WebKitWebContext* context) {
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
}

}  // namespace quillora::shell::gtk

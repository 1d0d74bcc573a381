#include "shell/gtk/glib/main_loop_call.h"

#include <utility>

namespace quillora::shell::gtk {

void MainLoopCall::after(std::chrono::milliseconds delay, std::function<void()> call) {
  cancel();
  call_ = std::move(call);
  source_ = g_timeout_add(static_cast<guint>(delay.count()), run, this);
}

void MainLoopCall::when_free(std::function<void()> call, int priority) {
  cancel();
  call_ = std::move(call);
  source_ = g_idle_add_full(priority, run, this, nullptr);
}

void MainLoopCall::cancel() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
  call_ = nullptr;
}

gboolean MainLoopCall::run(gpointer self) {
  auto& pending = *static_cast<MainLoopCall*>(self);
  pending.source_ = 0;
  // Taken out first: the call may destroy this object's owner, and with it this object.
  const auto call = std::move(pending.call_);
  pending.call_ = nullptr;
  call();
  return G_SOURCE_REMOVE;
}

}  // namespace quillora::shell::gtk

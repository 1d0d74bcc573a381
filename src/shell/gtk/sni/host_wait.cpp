#include "shell/gtk/sni/host_wait.h"

#include <algorithm>

namespace quillora::shell::gtk {
namespace {

guint timeout_ms(std::chrono::milliseconds grace) {
  return static_cast<guint>(
      std::clamp<std::chrono::milliseconds::rep>(grace.count(), 0, G_MAXUINT));
}

}  // namespace

HostWait::HostWait(std::chrono::milliseconds grace, std::function<void()> on_unseen)
    : grace_ms_(timeout_ms(grace)), on_unseen_(std::move(on_unseen)) {
  start_timer();
}

void HostWait::observe(bool host_seen) {
  apply(step(presence_, host_seen ? HostEvent::seen : HostEvent::lost));
}

void HostWait::apply(HostAction action) {
  switch (action) {
    case HostAction::none:
      return;
    case HostAction::start_grace:
      start_timer();
      return;
    case HostAction::cancel_grace:
      timer_.cancel();
      return;
    case HostAction::report:
      if (on_unseen_) on_unseen_();
      return;
  }
}

void HostWait::start_timer() {
  timer_.after(std::chrono::milliseconds(grace_ms_),
               [this] { apply(step(presence_, HostEvent::grace_over)); });
}

}  // namespace quillora::shell::gtk

// A call the main loop makes once, later: after a delay, or when it is next free. It is
// owned: replaced by a newer one and cancelled with its owner, so no call ever reaches an
// object that is gone. Main thread only.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace quillora::shell::gtk {

class MainLoopCall {
 public:
  MainLoopCall() = default;
  ~MainLoopCall() { cancel(); }
  MainLoopCall(const MainLoopCall&) = delete;
  MainLoopCall& operator=(const MainLoopCall&) = delete;

  // `call` runs once, `delay` from now, in place of any call still waiting.
  void after(std::chrono::milliseconds delay, std::function<void()> call);
  // `call` runs once, when the loop has nothing of `priority` or above to do.
  void when_free(std::function<void()> call, int priority = G_PRIORITY_DEFAULT_IDLE);
  void cancel();
  bool pending() const { return source_ != 0; }

 private:
  static gboolean run(gpointer self);

  guint source_ = 0;
  std::function<void()> call_;
};

}  // namespace quillora::shell::gtk

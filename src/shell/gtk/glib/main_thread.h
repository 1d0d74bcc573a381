// Carrying work over to the thread that runs the GLib main loop.
#pragma once

#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace quillora::shell::gtk {

class MainThread {
 public:
  // The constructing thread becomes the main thread.
  MainThread();

  bool is_current() const { return std::this_thread::get_id() == main_id_; }

  // Queues `task` on the default main context. It is never run inline, not even
  // on the main thread, so callers never re-enter themselves.
  void post(std::function<void()> task) const;

  // Runs `work` on the main thread and returns its result: directly when already
  // there, otherwise queued and waited for.
  template <class F>
  std::invoke_result_t<F&> call(F work) const {
    if (is_current()) return work();
    std::packaged_task<std::invoke_result_t<F&>()> task(std::move(work));
    auto result = task.get_future();
    post([&task] { task(); });
    return result.get();
  }

 private:
  std::thread::id main_id_;
};

}  // namespace quillora::shell::gtk

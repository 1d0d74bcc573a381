// SIGTERM and SIGINT end the app as its Quit does, so what it still has to write reaches
// the disk first. Main thread only.
#pragma once

#include <glib.h>

#include <functional>

namespace quillora::shell::gtk {

// While alive, either signal calls `ask_to_end` from the main loop, each time one comes.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void()> ask_to_end);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  static gboolean on_signal(gpointer self);

  std::function<void()> ask_to_end_;
  guint terminate_ = 0;
  guint interrupt_ = 0;
};

}  // namespace quillora::shell::gtk

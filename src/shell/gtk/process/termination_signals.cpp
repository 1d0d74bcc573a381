#include "shell/gtk/process/termination_signals.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

namespace quillora::shell::gtk {

TerminationSignals::TerminationSignals(std::function<void()> ask_to_end)
    : ask_to_end_(std::move(ask_to_end)),
      terminate_(g_unix_signal_add(SIGTERM, on_signal, this)),
      interrupt_(g_unix_signal_add(SIGINT, on_signal, this)) {}

TerminationSignals::~TerminationSignals() {
  g_source_remove(terminate_);
  g_source_remove(interrupt_);
}

gboolean TerminationSignals::on_signal(gpointer self) {
  static_cast<TerminationSignals*>(self)->ask_to_end_();
  return G_SOURCE_CONTINUE;
}

}  // namespace quillora::shell::gtk

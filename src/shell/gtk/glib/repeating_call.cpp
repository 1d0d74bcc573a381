#include "shell/gtk/glib/repeating_call.h"

#include <utility>

namespace quillora::shell::gtk {
namespace {

gboolean on_tick(gpointer tick) {
  (*static_cast<std::function<void()>*>(tick))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

guint call_every(std::chrono::milliseconds period, std::function<void()> tick) {
  return g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(period.count()), on_tick,
                            new std::function<void()>(std::move(tick)), [](gpointer tick) {
                              delete static_cast<std::function<void()>*>(tick);
                            });
}

}  // namespace quillora::shell::gtk

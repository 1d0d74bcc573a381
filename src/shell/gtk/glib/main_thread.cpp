#include "shell/gtk/glib/main_thread.h"

#include "shell/gtk/glib/glib_handles.h"

#include <glib.h>

namespace quillora::shell::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

MainThread::MainThread() : main_id_(std::this_thread::get_id()) {}

void MainThread::post(std::function<void()> task) const {
  // An idle source rather than g_main_context_invoke_full: the latter runs the task
  // on the calling thread whenever the loop does not hold the context (before it
  // starts), which would put GTK calls on the wrong thread.
  GSourcePtr source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_task, new std::function<void()>(std::move(task)),
                        free_task);
  g_source_attach(source.get(), g_main_context_default());
}

}  // namespace quillora::shell::gtk

// A call the main loop makes every period, until its source is removed. Main thread.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace quillora::shell::gtk {

// The source's id, for g_source_remove; `tick` is kept until then.
guint call_every(std::chrono::milliseconds period, std::function<void()> tick);

}  // namespace quillora::shell::gtk

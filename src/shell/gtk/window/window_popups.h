// The sign-in pop-ups of one window's page: a few open at once, closed when the page is
// put away, and freed on a later main-loop pass than the signal that closed them. Main
// thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "shell/gtk/glib/main_loop_call.h"
#include "shell/gtk/window/popup_window.h"

namespace quillora::shell::gtk {

class WindowPopups {
 public:
  // Sign-in pop-ups open at once, per window.
  static constexpr std::size_t most_open = 2;

  WindowPopups() = default;
  ~WindowPopups();
  WindowPopups(const WindowPopups&) = delete;
  WindowPopups& operator=(const WindowPopups&) = delete;

  // The view of a new pop-up of `opener` for `request`, or null when most_open are open.
  // `services.closed` is the set's own.
  WebKitWebView* open(WebKitWebView* opener, const OpenRequest& request, PopupServices services);
  void close_all();
  // Destroys every pop-up at once, open or not.
  void clear();

 private:
  std::vector<std::unique_ptr<PopupWindow>> popups_;  // closed ones until the next reap
  MainLoopCall reap_;
};

}  // namespace quillora::shell::gtk

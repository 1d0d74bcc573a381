// The app's windows, in the order they were made, found by label or by view. Main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "shell/gtk/window/desktop_window.h"

namespace quillora::shell::gtk {

class WindowSet {
 public:
  DesktopWindow* find(std::string_view label) const;
  // What `action` gives for the window labelled `label`, or that there is no such window.
  template <class Action, class Value = std::invoke_result_t<Action&, DesktopWindow&>>
  Result<Value> with(std::string_view label, Action& action) const {
    DesktopWindow* window = find(label);
    if (window == nullptr) return fail("no window labelled `" + std::string(label) + "`");
    if constexpr (std::is_void_v<Value>) {
      action(*window);
      return {};
    } else {
      return action(*window);
    }
  }
  // The window whose view `view` is; none once the window went (a view may outlive its
  // window by a moment).
  DesktopWindow* showing(WebKitWebView* view) const;
  std::vector<std::string> labels() const;
  const std::vector<std::unique_ptr<DesktopWindow>>& all() const { return windows_; }
  bool empty() const { return windows_.empty(); }

  // The view of the first window showing a remote page, whose web process later remote
  // windows share; none while there is no such window.
  WebKitWebView* first_remote_view() const;
  // Whether any window is on screen.
  bool any_shown() const;

  DesktopWindow& add(std::unique_ptr<DesktopWindow> window);
  // Takes the window out of the set and destroys it, after its handlers heard it is
  // destroyed; false when it is not in the set.
  bool remove(DesktopWindow& window);

 private:
  std::vector<std::unique_ptr<DesktopWindow>> windows_;
};

}  // namespace quillora::shell::gtk

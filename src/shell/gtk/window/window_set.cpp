#include "shell/gtk/window/window_set.h"

#include <algorithm>
#include <utility>

namespace quillora::shell::gtk {

DesktopWindow* WindowSet::find(std::string_view label) const {
  auto found = std::ranges::find_if(windows_, [&](const auto& w) { return w->label() == label; });
  return found == windows_.end() ? nullptr : found->get();
}

DesktopWindow* WindowSet::showing(WebKitWebView* view) const {
  auto found = std::ranges::find_if(windows_, [view](const auto& w) { return w->view() == view; });
  return found == windows_.end() ? nullptr : found->get();
}

std::vector<std::string> WindowSet::labels() const {
  std::vector<std::string> labels;
  for (const auto& window : windows_)
    labels.push_back(window->label());
  return labels;
}

WebKitWebView* WindowSet::first_remote_view() const {
  auto found = std::ranges::find_if(windows_, [](const auto& w) { return !w->shows_local_page(); });
  return found == windows_.end() ? nullptr : (*found)->view();
}

bool WindowSet::any_shown() const {
  return std::ranges::any_of(windows_, [](const auto& w) {
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w->window())));
  });
}

DesktopWindow& WindowSet::add(std::unique_ptr<DesktopWindow> window) {
  windows_.push_back(std::move(window));
  return *windows_.back();
}

bool WindowSet::remove(DesktopWindow& window) {
  auto found = std::ranges::find_if(windows_, [&](const auto& w) { return w.get() == &window; });
  if (found == windows_.end()) return false;
  std::unique_ptr<DesktopWindow> closing = std::move(*found);
  windows_.erase(found);
  WindowEvent destroyed{WindowEventKind::destroyed};
  closing->emit(destroyed);
  return true;
}

}  // namespace quillora::shell::gtk

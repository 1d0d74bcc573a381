#include "shell/gtk/window_popups.h"

#include <algorithm>
#include <utility>

namespace quillora::shell::gtk {

WindowPopups::~WindowPopups() {
  clear();
}

void WindowPopups::clear() {
  if (reap_ != 0) g_source_remove(reap_);
  reap_ = 0;
  popups_.clear();
}

WebKitWebView* WindowPopups::open(WebKitWebView* opener, const OpenRequest& request,
                                  PopupServices services) {
  const auto open = std::ranges::count_if(popups_, [](const auto& p) { return p->open(); });
  if (static_cast<std::size_t>(open) >= most_open) return nullptr;
  services.closed = [this] {
    if (reap_ == 0) reap_ = g_idle_add(on_reap, this);
  };
  popups_.push_back(std::make_unique<PopupWindow>(opener, request, std::move(services)));
  return popups_.back()->view();
}

void WindowPopups::close_all() {
  for (const auto& popup : popups_)
    popup->close();
}

gboolean WindowPopups::on_reap(gpointer self) {
  auto& popups = *static_cast<WindowPopups*>(self);
  popups.reap_ = 0;
  std::erase_if(popups.popups_, [](const auto& popup) { return !popup->open(); });
  return G_SOURCE_REMOVE;
}

}  // namespace quillora::shell::gtk

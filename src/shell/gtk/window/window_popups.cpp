#include "shell/gtk/window/window_popups.h"

#include <algorithm>
#include <utility>

namespace quillora::shell::gtk {

WindowPopups::~WindowPopups() {
  clear();
}

void WindowPopups::clear() {
  reap_.cancel();
  popups_.clear();
}

WebKitWebView* WindowPopups::open(WebKitWebView* opener, const OpenRequest& request,
                                  PopupServices services) {
  const auto open = std::ranges::count_if(popups_, [](const auto& p) { return p->open(); });
  if (static_cast<std::size_t>(open) >= most_open) return nullptr;
  services.closed = [this] {
    if (!reap_.pending())
      reap_.when_free([this] { std::erase_if(popups_, [](const auto& p) { return !p->open(); }); });
  };
  popups_.push_back(std::make_unique<PopupWindow>(opener, request, std::move(services)));
  return popups_.back()->view();
}

void WindowPopups::close_all() {
  for (const auto& popup : popups_)
    popup->close();
}

}  // namespace quillora::shell::gtk

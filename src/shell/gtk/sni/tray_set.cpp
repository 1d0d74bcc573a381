#include "shell/gtk/sni/tray_set.h"

#include <utility>

namespace quillora::shell::gtk {

TraySet::TraySet(std::chrono::milliseconds host_grace, StatusNotifierItem::ActivateHandler on_click,
                 std::function<void()> host_unseen)
    : host_grace_(host_grace),
      on_click_(std::move(on_click)),
      host_unseen_(std::move(host_unseen)) {}

Status TraySet::create(const TrayOptions& options, const std::string& product_name) {
  if (contains(options.id)) return fail("tray `" + options.id + "` exists already");
  auto item = StatusNotifierItem::create(
      options, product_name, on_click_, [this](bool host_seen) { host_wait_->observe(host_seen); });
  if (!item) return std::unexpected(item.error());
  // The item reports nothing before a later main-loop pass, by when this is made.
  if (!host_wait_) host_wait_ = std::make_unique<HostWait>(host_grace_, host_unseen_);
  items_.emplace(options.id, std::move(*item));
  return {};
}

Status TraySet::present(std::string_view id, const TrayContent& content) {
  auto found = items_.find(id);
  if (found == items_.end()) return fail("no tray with id `" + std::string(id) + "`");
  StatusNotifierItem& tray = *found->second;
  auto titled = tray.set_title(content.title);
  auto tipped = tray.set_tooltip(content.tooltip);
  auto badged = tray.set_badge(content.badge);
  if (content.menu) tray.set_menu(*content.menu);
  if (!titled) return titled;
  if (!tipped) return tipped;
  return badged;
}

}  // namespace quillora::shell::gtk

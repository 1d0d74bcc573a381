// The app's tray items, by id, and the one wait for a tray host they share: its notice is
// given once for the process, whatever the trays. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "shell/gtk/sni/host_wait.h"
#include "shell/gtk/sni/status_notifier_item.h"
#include "shell/tray.h"

namespace quillora::shell::gtk {

// What the user is told when no tray host shows the item.
inline constexpr std::string_view tray_unseen_notice =
    "no tray host is running on this desktop (no StatusNotifierItem host on the session bus), "
    "so the tray item is not shown; its menu's main entries are in the launcher entry's menu";

class TraySet {
 public:
  // `on_click` hears the entry chosen in any tray's menu (see StatusNotifierItem);
  // `host_unseen` that no tray host showed an item within `host_grace` (see HostWait).
  TraySet(std::chrono::milliseconds host_grace, StatusNotifierItem::ActivateHandler on_click,
          std::function<void()> host_unseen);
  TraySet(const TraySet&) = delete;
  TraySet& operator=(const TraySet&) = delete;

  // `product_name` is the item's Title (see StatusNotifierItem::create).
  Status create(const TrayOptions& options, const std::string& product_name);
  bool contains(std::string_view id) const { return items_.find(id) != items_.end(); }
  // Title, tooltip, badge and, when given, menu, in one go: each is shown whatever another
  // gives, and the first failure is told.
  Status present(std::string_view id, const TrayContent& content);

 private:
  std::chrono::milliseconds host_grace_;
  StatusNotifierItem::ActivateHandler on_click_;
  std::function<void()> host_unseen_;
  std::unique_ptr<HostWait> host_wait_;  // outlives the items, which report to it
  std::map<std::string, std::unique_ptr<StatusNotifierItem>, std::less<>> items_;
};

}  // namespace quillora::shell::gtk

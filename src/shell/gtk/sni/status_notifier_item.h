// The tray item on Linux: a StatusNotifierItem on the session bus whose menu is
// exported with libdbusmenu-glib. Main thread only; the GLib main loop must run for
// exports, registration and menu events to happen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "shell/tray.h"

namespace quillora::shell::gtk {

class StatusNotifierItem {
 public:
  // Receives the string id of an activated, enabled menu item and the time of the host's
  // event (0 when it sent none).
  using ActivateHandler = std::function<void(const std::string& id, std::uint32_t time)>;

  // Exports the item as org.kde.StatusNotifierItem-<pid>-<n> at /StatusNotifierItem
  // and registers it with every org.kde.StatusNotifierWatcher that appears. The object
  // paths are fixed, so a process has one item at a time; a second one is refused.
  // `product_name` is the item's Title ("Quillora"); options.title is its label.
  // `on_host_report` learns whether a tray host will show the item, at start and whenever
  // that may have changed (see WatcherRegistration::HostReport).
  // Fails when the session bus cannot be reached or the icon is invalid.
  static Result<std::unique_ptr<StatusNotifierItem>> create(
      const TrayOptions& options, std::string product_name, ActivateHandler on_activate,
      std::function<void(bool host_seen)> on_host_report = {});
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  const std::string& id() const;
  // The well-known bus name the item owns.
  const std::string& bus_name() const;

  Status set_title(const std::string& title);      // XAyatanaLabel, emits XAyatanaNewLabel
  Status set_tooltip(const std::string& tooltip);  // ToolTip, emits NewToolTip
  // Draws `badge` into the icon where the host shows no label; emits NewIcon on a change.
  Status set_badge(const std::string& badge);
  void set_menu(const Menu& menu);  // updates the exported menu in place

 private:
  struct State;
  explicit StatusNotifierItem(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillora::shell::gtk

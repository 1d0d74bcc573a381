// Keeps a StatusNotifierItem registered with the tray host: registers with
// org.kde.StatusNotifierWatcher whenever that name appears, so a host that starts
// after the item, or restarts, still gets it. Follows whether a host shows the item, and
// whether the host draws the item's label.
#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

class WatcherRegistration {
 public:
  // Told whether a tray host will show the item: at start and whenever that may have
  // changed, repeats included. False when no watcher is running or the watcher says no
  // host is registered with it; true when it cannot say.
  using HostReport = std::function<void(bool host_seen)>;
  // Told, for each watcher that appears and before the item registers with it, whether
  // its host draws the item's label (see host_draws_label).
  using LabelReport = std::function<void(bool label_drawn)>;

  WatcherRegistration(GDBusConnection* connection, std::string item_bus_name,
                      HostReport on_host_report = {}, LabelReport on_label_report = {});
  ~WatcherRegistration();
  WatcherRegistration(const WatcherRegistration&) = delete;
  WatcherRegistration& operator=(const WatcherRegistration&) = delete;

 private:
  static void on_watcher_appeared(GDBusConnection* connection, const gchar* name,
                                  const gchar* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection* connection, const gchar* name, gpointer self);
  static void on_watcher_signal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                const gchar* interface, const gchar* signal, GVariant* parameters,
                                gpointer self);
  static void on_watcher_pid(GObject* connection, GAsyncResult* result, gpointer self);
  static void on_registered(GObject* connection, GAsyncResult* result, gpointer self);
  static void on_host_property(GObject* connection, GAsyncResult* result, gpointer self);
  void forget_watcher();
  void register_item();
  void ask_for_host();
  void report(bool host_seen);

  GObjectPtr<GDBusConnection> connection_;
  std::string item_bus_name_;
  std::string watcher_owner_;
  HostReport on_host_report_;
  LabelReport on_label_report_;
  // Cancels the calls to the current watcher when it goes, so that a late answer of one
  // that is gone is not taken for news of the next.
  GObjectPtr<GCancellable> watcher_calls_;
  guint watch_id_ = 0;
  guint signal_id_ = 0;
};

}  // namespace quillora::shell::gtk

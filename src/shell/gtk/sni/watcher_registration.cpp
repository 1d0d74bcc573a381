#include "shell/gtk/sni/watcher_registration.h"

#include <string_view>

#include "shell/sni/host_label.h"

namespace quillora::shell::gtk {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";

// A cancelled call's registration may be gone: only other outcomes may touch it.
bool cancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

WatcherRegistration::WatcherRegistration(GDBusConnection* connection, std::string item_bus_name,
                                         HostReport on_host_report, LabelReport on_label_report)
    : connection_(retain(connection)),
      item_bus_name_(std::move(item_bus_name)),
      on_host_report_(std::move(on_host_report)),
      on_label_report_(std::move(on_label_report)),
      watcher_calls_(g_cancellable_new()) {
  // A host that registers or unregisters with a running watcher changes its answer.
  signal_id_ = g_dbus_connection_signal_subscribe(connection, watcher_name, watcher_name, nullptr,
                                                  watcher_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                  on_watcher_signal, this, nullptr);
  // "appeared" fires at once when a watcher is already there, and again for each new one;
  // "vanished" fires at once when there is none.
  watch_id_ =
      g_bus_watch_name_on_connection(connection, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_watcher_appeared, on_watcher_vanished, this, nullptr);
}

WatcherRegistration::~WatcherRegistration() {
  g_bus_unwatch_name(watch_id_);
  g_dbus_connection_signal_unsubscribe(connection_.get(), signal_id_);
  g_cancellable_cancel(watcher_calls_.get());
}

void WatcherRegistration::report(bool host_seen) {
  if (on_host_report_) on_host_report_(host_seen);
}

void WatcherRegistration::forget_watcher() {
  g_cancellable_cancel(watcher_calls_.get());
  watcher_calls_ = adopt(g_cancellable_new());
  watcher_owner_.clear();
}

void WatcherRegistration::on_watcher_appeared(GDBusConnection* connection, const gchar*,
                                              const gchar* owner, gpointer self) {
  auto* registration = static_cast<WatcherRegistration*>(self);
  registration->forget_watcher();
  registration->watcher_owner_ = owner;
  if (!registration->on_label_report_) {
    registration->register_item();
    return;
  }
  // Which program the watcher is, before the item registers: the host reads the icon
  // as soon as it hears of the item, and should get the one meant for it.
  g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                         g_variant_new("(s)", owner), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                         -1, registration->watcher_calls_.get(), on_watcher_pid, registration);
}

void WatcherRegistration::on_watcher_pid(GObject* connection, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
  const GVariantPtr owned_reply(reply);
  const GErrorPtr owned_error(error);
  if (cancelled(error)) return;
  auto* registration = static_cast<WatcherRegistration*>(self);
  // A watcher whose program cannot be told is taken for one that shows the icon alone:
  // a badge beside a label repeats it, a missing one hides the current area.
  guint32 pid = 0;
  if (reply != nullptr) g_variant_get(reply, "(u)", &pid);
  registration->on_label_report_(host_draws_label(program_name(static_cast<pid_t>(pid))));
  registration->register_item();
}

void WatcherRegistration::register_item() {
  g_dbus_connection_call(connection_.get(), watcher_owner_.c_str(), watcher_path, watcher_name,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", item_bus_name_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, watcher_calls_.get(), on_registered,
                         this);
}

void WatcherRegistration::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* registration = static_cast<WatcherRegistration*>(self);
  registration->forget_watcher();
  registration->report(false);
}

void WatcherRegistration::on_watcher_signal(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* signal, GVariant*,
                                            gpointer self) {
  const std::string_view name = signal;
  if (name != "StatusNotifierHostRegistered" && name != "StatusNotifierHostUnregistered") return;
  // Asked rather than taken from the signal: another host may still be registered.
  static_cast<WatcherRegistration*>(self)->ask_for_host();
}

void WatcherRegistration::on_registered(GObject* connection, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
  // A watcher that refuses us or vanishes meanwhile is no reason to stop: the next one
  // to appear gets another registration.
  const GVariantPtr owned_reply(reply);
  const GErrorPtr owned_error(error);
  if (cancelled(error)) return;
  static_cast<WatcherRegistration*>(self)->ask_for_host();
}

void WatcherRegistration::ask_for_host() {
  // Before the watcher's name is seen, its appearance asks once the item is registered.
  if (watcher_owner_.empty() || !on_host_report_) return;
  g_dbus_connection_call(connection_.get(), watcher_owner_.c_str(), watcher_path,
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, watcher_calls_.get(),
                         on_host_property, this);
}

void WatcherRegistration::on_host_property(GObject* connection, GAsyncResult* result,
                                           gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
  const GVariantPtr owned_reply(reply);
  const GErrorPtr owned_error(error);
  if (cancelled(error)) return;
  // A watcher that cannot say is given the benefit of the doubt.
  bool host_seen = true;
  if (reply != nullptr) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const GVariantPtr owned_value(value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
      host_seen = g_variant_get_boolean(value);
  }
  static_cast<WatcherRegistration*>(self)->report(host_seen);
}

}  // namespace quillora::shell::gtk

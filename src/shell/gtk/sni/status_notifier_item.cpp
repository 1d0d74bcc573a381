#include "shell/gtk/sni/status_notifier_item.h"

#include <unistd.h>
#include <atomic>
#include <functional>
#include <string_view>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_loop_call.h"
#include "shell/gtk/sni/dbus_menu.h"
#include "shell/gtk/sni/icon_pixmaps.h"
#include "shell/gtk/sni/item_interface.h"
#include "shell/gtk/sni/tray_format.h"
#include "shell/gtk/sni/watcher_registration.h"

namespace quillora::shell::gtk {
namespace {

constexpr const char* menu_object_path = "/MenuBar";

// The <n> of org.kde.StatusNotifierItem-<pid>-<n>, unique within the process.
std::atomic<unsigned> next_item_number{1};

// Takes over the GError.
Error error_from(std::string_view doing, GError* error) {
  const GErrorPtr owned(error);
  return Error{std::string(doing) + ": " + describe(owned.get())};
}

Result<GObjectPtr<GDBusConnection>> session_bus() {
  GError* error = nullptr;
  // The shared connection: libdbusmenu exports the menu on it, and hosts expect the
  // item and its menu under one bus name.
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) return std::unexpected(error_from("cannot reach the session bus", error));
  return GObjectPtr<GDBusConnection>(connection);
}

Status request_name(GDBusConnection* connection, const std::string& name) {
  constexpr guint32 do_not_queue = 4;
  constexpr guint32 primary_owner = 1;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name.c_str(), do_not_queue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!reply) return std::unexpected(error_from("cannot own the bus name " + name, error));
  const GVariantPtr owned_reply(reply);
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  if (answer != primary_owner) return fail("the bus name " + name + " is taken");
  return {};
}

void release_name(GDBusConnection* connection, const std::string& name) {
  g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace

struct StatusNotifierItem::State {
  std::string id;
  std::string product_name;
  std::string bus_name;
  std::string title;
  TooltipText tooltip;
  std::optional<Image> icon;
  std::string badge;
  bool label_drawn = false;  // by the host: then the badge would only repeat it
  std::vector<IconPixmap> pixmaps;
  bool item_is_menu = false;

  GObjectPtr<GDBusConnection> connection;
  GDBusNodeInfoPtr interface_info;
  guint object_id = 0;
  bool owns_name = false;
  std::unique_ptr<DbusMenu> menu;
  std::unique_ptr<WatcherRegistration> registration;
  std::function<void(bool host_seen)> on_host_report;  // until the item registers
  GObjectPtr<GCancellable> menu_check = GObjectPtr<GCancellable>(g_cancellable_new());
  MainLoopCall menu_retry;
  int menu_checks = 0;

  ~State() {
    g_cancellable_cancel(menu_check.get());
    menu_retry.cancel();
    registration.reset();
    if (owns_name) release_name(connection.get(), bus_name);
    if (object_id != 0) g_dbus_connection_unregister_object(connection.get(), object_id);
    menu.reset();
  }

  GVariant* property(std::string_view name) const {
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(id.c_str());
    if (name == "Title") return g_variant_new_string(product_name.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return pixmaps_variant(pixmaps);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return pixmaps_variant({});
    if (name == "ToolTip") {
      // The description is markup to hosts (the Xfce tray wraps the title in <b> and
      // shows nothing at all when the text does not parse), so area names such as
      // "R&D" must arrive escaped. The protocol has the title as plain text.
      return g_variant_new("(s@a(iiay)ss)", "", pixmaps_variant(pixmaps), tooltip.title.c_str(),
                           escape_markup(tooltip.description).c_str());
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(item_is_menu);
    if (name == "Menu") {
      return g_variant_new_object_path(menu ? menu->object_path().c_str() : "/");
    }
    if (name == "XAyatanaLabel" || name == "XAyatanaLabelGuide") {
      return g_variant_new_string(title.c_str());
    }
    if (name == "XAyatanaOrderingIndex") return g_variant_new_uint32(0);
    // The icon-name properties: this item draws from pixmaps only.
    return g_variant_new_string("");
  }

  // libdbusmenu puts the menu on the bus in a later main-loop pass, once it has the bus
  // itself. A host may ask for the menu the moment the item registers, so the item
  // registers once its menu answers on the bus (or, should it never, after a few seconds:
  // an item without a menu still beats none).
  // Workaround: libdbusmenu-glib 18.10.20180917 exports a new server's menu a pass later; no
  // upstream report found. Remove when dbusmenu_server_new answers on the bus at once.
  static constexpr int most_menu_checks = 100;
  static constexpr guint menu_check_interval_ms = 50;

  void register_once_the_menu_answers() {
    ++menu_checks;
    g_dbus_connection_call(connection.get(), g_dbus_connection_get_unique_name(connection.get()),
                           menu->object_path().c_str(), "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "com.canonical.dbusmenu", "Version"), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, menu_check.get(), on_menu_checked, this);
  }

  static void on_menu_checked(GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw_error = nullptr;
    const GVariantPtr reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // gone
    auto& state = *static_cast<State*>(self);
    if (reply == nullptr && state.menu_checks < most_menu_checks) {
      state.menu_retry.after(std::chrono::milliseconds(menu_check_interval_ms),
                             [&state] { state.register_once_the_menu_answers(); });
      return;
    }
    state.registration = std::make_unique<WatcherRegistration>(
        state.connection.get(), state.bus_name, std::move(state.on_host_report),
        [&state](bool label_drawn) {
          state.label_drawn = label_drawn;
          (void)state.show_icon();
        });
  }

  // Draws the icon again for the badge and the host, and tells hosts when it changed.
  Status show_icon() {
    auto drawn = icon_pixmaps(icon, label_drawn ? std::string_view() : badge);
    if (!drawn) return std::unexpected(drawn.error());
    if (*drawn == pixmaps) return {};
    pixmaps = std::move(*drawn);
    return emit("NewIcon", nullptr);
  }

  Status emit(const char* signal, GVariant* parameters) const {
    GError* error = nullptr;
    if (!g_dbus_connection_emit_signal(connection.get(), nullptr, item_object_path,
                                       item_interface_name, signal, parameters, &error)) {
      return std::unexpected(error_from(std::string("cannot emit ") + signal, error));
    }
    return {};
  }

  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer self) {
    return static_cast<State*>(self)->property(property);
  }

  // SecondaryActivate, ContextMenu and Scroll: the item is a menu, which the host opens
  // itself, so there is nothing more to do than to answer. Activate, a left click, is
  // refused: KDE Plasma calls it whatever ItemIsMenu says and opens the menu only when it
  // fails, as it does for items made with libappindicator, which have no such method.
  // Workaround: KDE Plasma 5.27 ignores ItemIsMenu on a left click; no upstream report found.
  // Remove when Plasma opens an ItemIsMenu item's menu without calling Activate.
  static void call_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                          gpointer self) {
    if (std::string_view(method) == "Activate" && static_cast<State*>(self)->item_is_menu) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.UnknownMethod", "the item is a menu: open it");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
};

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(
    const TrayOptions& options, std::string product_name, ActivateHandler on_activate,
    std::function<void(bool host_seen)> on_host_report) {
  auto connection = session_bus();
  if (!connection) return std::unexpected(connection.error());
  // Until the watcher's program is known, a host is taken for one that shows the icon alone.
  auto pixmaps = icon_pixmaps(options.icon, options.badge);
  if (!pixmaps) return std::unexpected(pixmaps.error());

  auto state = std::make_unique<State>();
  state->id = options.id;
  state->product_name = std::move(product_name);
  state->bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                    std::to_string(next_item_number++);
  state->title = options.title;
  state->tooltip = split_tooltip(options.tooltip);
  state->icon = options.icon;
  state->badge = options.badge;
  state->pixmaps = std::move(*pixmaps);
  state->item_is_menu = options.menu_on_left_click;
  state->connection = std::move(*connection);
  state->interface_info = item_interface_info();

  static const GDBusInterfaceVTable vtable{State::call_method, State::get_property, nullptr, {}};
  GError* error = nullptr;
  state->object_id = g_dbus_connection_register_object(state->connection.get(), item_object_path,
                                                       state->interface_info->interfaces[0],
                                                       &vtable, state.get(), nullptr, &error);
  if (state->object_id == 0) {
    return std::unexpected(error_from("cannot export the tray item", error));
  }
  // The menu comes second, so that a second item in the process is refused before its
  // menu server tries the path the first one's holds.
  state->menu = std::make_unique<DbusMenu>(menu_object_path, std::move(on_activate));
  state->menu->set_menu(options.menu);
  if (auto owned = request_name(state->connection.get(), state->bus_name); !owned) {
    return std::unexpected(owned.error());
  }
  state->owns_name = true;
  state->on_host_report = std::move(on_host_report);
  state->register_once_the_menu_answers();
  return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(state)));
}

StatusNotifierItem::StatusNotifierItem(std::unique_ptr<State> state) : state_(std::move(state)) {}

StatusNotifierItem::~StatusNotifierItem() = default;

const std::string& StatusNotifierItem::id() const {
  return state_->id;
}

const std::string& StatusNotifierItem::bus_name() const {
  return state_->bus_name;
}

Status StatusNotifierItem::set_title(const std::string& title) {
  state_->title = title;
  return state_->emit("XAyatanaNewLabel", g_variant_new("(ss)", title.c_str(), title.c_str()));
}

Status StatusNotifierItem::set_tooltip(const std::string& tooltip) {
  state_->tooltip = split_tooltip(tooltip);
  return state_->emit("NewToolTip", nullptr);
}

Status StatusNotifierItem::set_badge(const std::string& badge) {
  state_->badge = badge;
  return state_->show_icon();
}

void StatusNotifierItem::set_menu(const Menu& menu) {
  state_->menu->set_menu(menu);
}

}  // namespace quillora::shell::gtk

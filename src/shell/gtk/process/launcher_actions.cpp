#include "shell/gtk/process/launcher_actions.h"

#include <algorithm>
#include <utility>

#include "base/report.h"
#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

using Activated = std::function<void(const std::string& id)>;

void on_activate(GSimpleAction* action, GVariant*, gpointer activated) {
  (*static_cast<const Activated*>(activated))(g_action_get_name(G_ACTION(action)));
}

}  // namespace

void add_launcher_actions(GApplication* application, const std::vector<std::string>& ids,
                          std::function<void(const std::string& id)> activated) {
  for (const std::string& id : ids) {
    const auto action = adopt(g_simple_action_new(id.c_str(), nullptr));
    // Each action's handler owns a copy of the callback, freed with the handler.
    g_signal_connect_data(
        action.get(), "activate", G_CALLBACK(on_activate), new Activated(activated),
        [](gpointer copy, GClosure*) { delete static_cast<Activated*>(copy); }, GConnectFlags(0));
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
  }
}

std::optional<int> forward_launcher_action(GApplication* application,
                                           const std::vector<std::string>& ids,
                                           const std::string& wanted,
                                           const std::string& program_name) {
  if (std::ranges::find(ids, wanted) == ids.end()) {
    report(program_name, "unknown action `" + wanted + "`");
    return 2;
  }
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    const GErrorPtr owned(error);
    report(program_name, error->message);
    return 1;
  }
  if (!g_application_get_is_remote(application)) return std::nullopt;
  g_action_group_activate_action(G_ACTION_GROUP(application), wanted.c_str(), nullptr);
  // The call is queued on the bus connection; it must leave before the process ends.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return 0;
}

}  // namespace quillora::shell::gtk

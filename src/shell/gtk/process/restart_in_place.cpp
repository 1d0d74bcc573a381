#include "shell/gtk/process/restart_in_place.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/report.h"
#include "shell/gtk/glib/glib_handles.h"
#include "upgrade/own_program.h"

namespace quillora::shell::gtk {
namespace {

using namespace std::chrono_literals;

constexpr auto longest_wait_for_the_bus = 3s;

bool has_owner(GDBusConnection* bus, const std::string& name) {
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
      nullptr, nullptr));
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply.get(), "(b)", &owned);
  return owned != FALSE;
}

// Closes the application's connection and waits, on a connection of its own, until the
// bus has dropped it with every name it held (the application's, the tray item's).
void leave_the_bus(GApplication* application) {
  GDBusConnection* bus = g_application_get_dbus_connection(application);
  if (bus == nullptr) return;
  const std::string unique = g_dbus_connection_get_unique_name(bus);
  GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  if (address == nullptr) return;
  GObjectPtr<GDBusConnection> watcher = adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  if (!watcher) return;
  const auto until = std::chrono::steady_clock::now() + longest_wait_for_the_bus;
  while (has_owner(watcher.get(), unique) && std::chrono::steady_clock::now() < until)
    g_usleep(10 * 1000);
}

}  // namespace

Status can_restart() {
  const std::string path = upgrade::own_program_path();
  if (path.empty()) return fail("this program's path is not known");
  if (::access(path.c_str(), X_OK) != 0)
    return fail(path + " cannot be run: " + std::strerror(errno));
  return {};
}

void restart_in_place(GApplication* application, const std::vector<std::string>& arguments,
                      const std::string& program_name) {
  const std::string path = upgrade::own_program_path();
  std::vector<std::string> copies = arguments;
  copies.insert(copies.begin(), path);
  std::vector<char*> argv;
  for (std::string& argument : copies)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  leave_the_bus(application);
  ::execv(path.c_str(), argv.data());
  report(program_name, "cannot start " + path + ": " + std::strerror(errno));
  ::_exit(1);
}

Status PlannedRestart::plan(GApplication* application, std::vector<std::string> arguments,
                            std::string program_name) {
  if (auto possible = can_restart(); !possible) return possible;
  restart_.when_free(
      [application, arguments = std::move(arguments), program_name = std::move(program_name)] {
        restart_in_place(application, arguments, program_name);
      },
      G_PRIORITY_DEFAULT);
  return {};
}

}  // namespace quillora::shell::gtk

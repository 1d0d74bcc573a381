#include "shell/gtk/engine/shared_engine.h"

#include <glib.h>

#include <utility>

namespace quillora::shell::gtk {

Result<std::unique_ptr<SharedEngine>> SharedEngine::make(
    GApplication* application, const SharedEngineOptions& options,
    std::function<void(const std::string& reason)> replaced) {
  // The sandbox proxies the session bus for the web processes, and the engine ends this
  // process when the bus its address names cannot be reached; the app needs the bus for
  // its tray anyway, so it stops here with a message instead, before any page loads.
  // Workaround: WebKitGTK 2.50 (xdg-dbus-proxy 0.1.4) ends the process when that bus is
  // unreachable; no upstream report found. Remove when the engine reports it instead.
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr &&
      g_application_get_dbus_connection(application) == nullptr)
    return fail("cannot reach the session bus (DBUS_SESSION_BUS_ADDRESS)");
  return std::unique_ptr<SharedEngine>(new SharedEngine(options, std::move(replaced)));
}

SharedEngine::SharedEngine(const SharedEngineOptions& options,
                           std::function<void(const std::string& reason)> replaced)
    // Per boot: an end before the last reboot says nothing of the engine now.
    : watch_(options.folders->runtime / "web-engine-ended", std::move(replaced)),
      engine_(make_web_engine({.data_dir = options.folders->data,
                               .cache_dir = options.folders->cache,
                               .program_name = options.program_name,
                               .pages = options.pages,
                               .software_only = options.software_only})) {}

Notification unconfined_pages_notice(const std::string& product_name, const std::string& reason) {
  return {.id = "web-pages-unconfined",
          .title = "Web pages run without their sandbox",
          .body = product_name + " cannot confine its web pages: " + reason + ", then restart " +
                  product_name + ". Until then a flaw in the web engine could reach your files."};
}

}  // namespace quillora::shell::gtk

// Quillora Desktop for end-to-end tests: the shipped program, built against the test
// server's address, with a local test page compiled in. Only this test build reads these:
// - QUILLORA_E2E_SETUP_PAGE names a local page the `setup` window loads instead of the
//   setup page;
// - QUILLORA_E2E_ROTATION_MS shortens the rotation period, so tests can watch it at work;
// - QUILLORA_E2E_RETRY_MS and QUILLORA_E2E_LOAD_DEADLINE_MS set when a window that cannot
//   reach the web app tries again and how long a page may take to answer;
// - QUILLORA_E2E_TRAY_GRACE_MS sets how long the tray item waits for a tray host before
//   the user is told there is none;
// - QUILLORA_E2E_IDLE_MEMORY_MS sets how long every window must be hidden before the app
//   gives memory back;
// - QUILLORA_E2E_STALL_REPORT names the report file of the main-loop stall probe, for a
//   benchmark (see stall_probe.h).
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "app/program.h"
#include "app/restart.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/process/command_line.h"
#include "stall_probe.h"

extern const unsigned char quillora_e2e_bridge_page[];
extern const std::size_t quillora_e2e_bridge_page_size;

int main(int argc, char** argv) {
  quillora::shell::gtk::GtkBackendOptions options;
  options.launcher_action = quillora::shell::launcher_action_argument(argc, argv);
  options.extra_pages.push_back(quillora::shell::LocalPage{
      .path = "/e2e/bridge.html",
      .content = std::string_view(reinterpret_cast<const char*>(quillora_e2e_bridge_page),
                                  quillora_e2e_bridge_page_size),
      .mime_type = "text/html"});
  if (const char* page = std::getenv("QUILLORA_E2E_SETUP_PAGE"); page != nullptr && *page != 0)
    options.local_page_overrides.emplace("setup", page);
  if (const char* delay = std::getenv("QUILLORA_E2E_RETRY_MS"); delay != nullptr && *delay != 0)
    options.first_retry_delay = std::chrono::milliseconds(std::strtoll(delay, nullptr, 10));
  if (const char* deadline = std::getenv("QUILLORA_E2E_LOAD_DEADLINE_MS");
      deadline != nullptr && *deadline != 0)
    options.load_deadline = std::chrono::milliseconds(std::strtoll(deadline, nullptr, 10));
  if (const char* grace = std::getenv("QUILLORA_E2E_TRAY_GRACE_MS");
      grace != nullptr && *grace != 0)
    options.tray_host_grace = std::chrono::milliseconds(std::strtoll(grace, nullptr, 10));
  if (const char* idle = std::getenv("QUILLORA_E2E_IDLE_MEMORY_MS"); idle != nullptr && *idle != 0)
    options.idle_memory_delay = std::chrono::milliseconds(std::strtoll(idle, nullptr, 10));
  quillora::StartupOptions startup;
  startup.restored = quillora::restored_windows_argument(argc, argv);
  if (const char* period = std::getenv("QUILLORA_E2E_ROTATION_MS");
      period != nullptr && *period != 0)
    startup.rotation_period = std::chrono::milliseconds(std::strtoll(period, nullptr, 10));
  if (const char* report = std::getenv("QUILLORA_E2E_STALL_REPORT");
      report != nullptr && *report != 0)
    quillora::e2e::install_stall_probe(report);
  return quillora::run_program(quillora::shell::gtk::make_gtk_backend(std::move(options)), startup);
}

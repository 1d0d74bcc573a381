// Quillora Desktop for end-to-end tests: the shipped program, built against the test
// server's address, with a local test page compiled in. QUILLORA_E2E_SETUP_PAGE
// names a local page the `setup` window loads instead of the setup page;
// QUILLORA_E2E_ROTATION_MS shortens the rotation period so that tests can watch the
// rotation thread at work; QUILLORA_E2E_RETRY_MS and QUILLORA_E2E_LOAD_DEADLINE_MS set
// when a window that cannot reach the web app tries again and how long a page may take to
// answer; with QUILLORA_E2E_STALL_REPORT naming a file, a 1 ms main-loop timer measures how
// long the loop stalls: SIGUSR1 starts a measurement, SIGUSR2 writes the longest stall
// since, in milliseconds, to that file (a benchmark drives it). Only this test build reads
// them.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <string>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/program.h"
#include "shell/gtk/gtk_backend.h"

extern const unsigned char quillora_e2e_bridge_page[];
extern const std::size_t quillora_e2e_bridge_page_size;

namespace {

// How late the main loop runs a 1 ms timer: the longest stall of the loop, give or take a
// millisecond.
struct StallProbe {
  std::string report;
  gint64 due = 0;
  gint64 longest = 0;

  static gboolean tick(gpointer data) {
    auto& probe = *static_cast<StallProbe*>(data);
    const gint64 now = g_get_monotonic_time();
    if (probe.due != 0) probe.longest = std::max(probe.longest, now - probe.due);
    probe.due = now + 1000;
    return G_SOURCE_CONTINUE;
  }
  static gboolean start(gpointer data) {
    static_cast<StallProbe*>(data)->longest = 0;
    return G_SOURCE_CONTINUE;
  }
  static gboolean write(gpointer data) {
    auto& probe = *static_cast<StallProbe*>(data);
    if (FILE* out = std::fopen(probe.report.c_str(), "w")) {
      std::fprintf(out, "%.3f\n", static_cast<double>(probe.longest) / 1000.0);
      std::fclose(out);
    }
    return G_SOURCE_CONTINUE;
  }
};

}  // namespace

int main() {
  quillora::shell::gtk::GtkBackendOptions options;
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
  quillora::StartupOptions startup;
  if (const char* period = std::getenv("QUILLORA_E2E_ROTATION_MS");
      period != nullptr && *period != 0)
    startup.rotation_period = std::chrono::milliseconds(std::strtoll(period, nullptr, 10));
  StallProbe probe;
  if (const char* report = std::getenv("QUILLORA_E2E_STALL_REPORT");
      report != nullptr && *report != 0) {
    probe.report = report;
    g_timeout_add(1, StallProbe::tick, &probe);
    g_unix_signal_add(SIGUSR1, StallProbe::start, &probe);
    g_unix_signal_add(SIGUSR2, StallProbe::write, &probe);
  }
  return quillora::run_program(quillora::shell::gtk::make_gtk_backend(std::move(options)), startup);
}

#include "stall_probe.h"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace quillora::e2e {
namespace {

struct StallProbe {
  std::string report;
  gint64 woke = 0;  // when the last wait for events ended
  gint64 longest_pass = 0;
  gint64 due = 0;  // when the 1 ms timer should run next
  gint64 latest_timer = 0;
};

// A GPollFunc has no user data; the test build has one probe for its one main context.
StallProbe* installed = nullptr;

gint timed_poll(GPollFD* fds, guint count, gint timeout) {
  if (installed->woke != 0)
    installed->longest_pass =
        std::max(installed->longest_pass, g_get_monotonic_time() - installed->woke);
  const gint result = g_poll(fds, count, timeout);
  installed->woke = g_get_monotonic_time();
  return result;
}

gboolean tick(gpointer) {
  const gint64 now = g_get_monotonic_time();
  if (installed->due != 0)
    installed->latest_timer = std::max(installed->latest_timer, now - installed->due);
  installed->due = now + 1000;
  return G_SOURCE_CONTINUE;
}

gboolean start(gpointer) {
  installed->longest_pass = 0;
  installed->latest_timer = 0;
  return G_SOURCE_CONTINUE;
}

gboolean write(gpointer) {
  if (FILE* out = std::fopen(installed->report.c_str(), "w")) {
    std::fprintf(out, "%.3f %.3f\n", static_cast<double>(installed->longest_pass) / 1000.0,
                 static_cast<double>(installed->latest_timer) / 1000.0);
    std::fclose(out);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void install_stall_probe(std::string report) {
  installed = new StallProbe{.report = std::move(report)};  // lives as long as the process
  g_main_context_set_poll_func(nullptr, timed_poll);
  g_timeout_add(1, tick, nullptr);
  g_unix_signal_add(SIGHUP, start, nullptr);
  g_unix_signal_add(SIGWINCH, write, nullptr);
}

}  // namespace quillora::e2e

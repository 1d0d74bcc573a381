// When the window's own site cannot be reached: a page of it that has not started to
// arrive by its deadline is stopped, and the window shows the program's page for the
// failure (offline, not answering, a bad certificate) at the failing address, then
// reconnects by itself (reconnect.h) until a page of the site commits. Another site's
// failure is the engine's to show; the view's navigation says which failures are the
// window's own site's. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/glib/main_loop_call.h"
#include "shell/gtk/recovery/reconnect.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

inline constexpr std::chrono::milliseconds default_load_deadline{std::chrono::seconds(30)};

struct UnreachableSiteOptions {
  std::string start_uri;  // where a reconnect goes
  UnreachablePage page;   // must not be empty
  std::chrono::milliseconds first_retry_delay = gtk::first_retry_delay;
  // A page of the window's own site that has not started to arrive by then counts as not
  // answering.
  std::chrono::milliseconds load_deadline = default_load_deadline;
  // The script world the reconnect's script runs in, one the page cannot see.
  std::string world;
  // Whether the load of `uri` under way is of the window's own site.
  std::function<bool(const char* uri)> home_in_flight;
};

class UnreachableSite {
 public:
  UnreachableSite(GtkWindow* window, WebKitWebView* view, UnreachableSiteOptions options);
  ~UnreachableSite();
  UnreachableSite(const UnreachableSite&) = delete;
  UnreachableSite& operator=(const UnreachableSite&) = delete;

  // The main frame's load events.
  void load_started();
  void load_committed();
  void load_finished();
  // A main-frame load failed: true when it was the deadline that stopped it, the page for
  // it then shown. Any other failure is for the caller to tell apart.
  bool load_failed_past_deadline(const char* uri, const GError* error);
  // A page of the window's own site failed to load: whether the program's page now says so
  // (a cancelled load or a refused one is no failure to reach the site).
  bool show_failure(const std::string& failing_uri, const GError* error);
  // A page of the window's own site came with a certificate the engine refused. Never an
  // exception for it: the page says so and the window keeps trying.
  void show_certificate_failure(const std::string& failing_uri);
  // The load ended without a response: nothing waits for its deadline.
  void load_ended();

 private:
  void show(const std::string& failing_uri, LoadFailure failure);
  void retry();
  void arm_deadline();
  void deadline_reached();

  GObjectPtr<WebKitWebView> view_;
  UnreachableSiteOptions options_;
  GObjectPtr<GCancellable> pending_;  // the reconnect's script, while it runs
  Reconnect reconnect_;
  bool provisional_ = false;         // a main-frame load has started and not committed
  bool showing_error_page_ = false;  // the next commit is the unreachable page
  MainLoopCall deadline_;
  bool deadline_passed_ = false;
};

}  // namespace quillora::shell::gtk

// Where a window's web view may go. Top-level navigations are put to the window's rule;
// frames load in place. Since WebKitGTK does not say which frame a navigation action is for,
// web pages the rule does not keep are let through, and the navigation filter stops a
// top-level one inside the engine before any request; the failure it causes in the main
// frame (never in a frame) is what hands the address out. Responses are checked as well,
// should the filter be missing; a top-level data: document, or a blob: the rule does not
// keep, is refused there (frames keep theirs). Each address handed out says whether the
// user's own action started it. When the window's own site cannot be reached, the window
// shows the program's page for it and reconnects by itself. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/drop_guard.h"
#include "shell/gtk/glib_handles.h"
#include "shell/gtk/navigation_gestures.h"
#include "shell/gtk/reconnect.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

inline constexpr std::chrono::milliseconds default_load_deadline{std::chrono::seconds(30)};

struct PageNavigationOptions {
  std::string start_uri;
  NavigationRule rule;                               // empty: everything stays
  std::function<void(const OpenRequest&)> hand_out;  // empty: what leaves is dropped
  UnreachablePage unreachable_page;                  // empty: the engine's error text
  std::chrono::milliseconds first_retry_delay = gtk::first_retry_delay;
  // A page of the window's own site that has not started to arrive by then counts as not
  // answering.
  std::chrono::milliseconds load_deadline = default_load_deadline;
};

class PageNavigation {
 public:
  PageNavigation(GtkWindow* window, WebKitWebView* view, PageNavigationOptions options);
  ~PageNavigation();
  PageNavigation(const PageNavigation&) = delete;
  PageNavigation& operator=(const PageNavigation&) = delete;

  // The address of the document the main frame shows: set when a load commits, and
  // followed within its origin as the document changes its own address (fragments, the
  // history API). A load that has only started does not change its origin, although the
  // view's address already has.
  const std::string& committed_uri() const { return committed_uri_; }

 private:
  bool keeps(const url::Url& target) const;
  void hand_out(const url::Url& target, bool user_gesture) const;
  // Hands out a navigation the engine asked about earlier, with the gesture noted then.
  void hand_out_noted(const url::Url& target);
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void decide_navigation(WebKitPolicyDecision* decision, WebKitNavigationAction* action);
  void decide_new_window(WebKitPolicyDecision* decision, WebKitNavigationAction* action);
  bool decide_response(WebKitPolicyDecision* decision);
  bool load_failed(const char* uri, const GError* error);
  bool load_failed_with_certificate(const char* uri);
  void load_changed(WebKitLoadEvent event);
  void show_unreachable(const std::string& failing_uri, LoadFailure failure);
  void retry();
  void arm_deadline();
  void disarm_deadline();

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static gboolean on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_uri_changed(GObject*, GParamSpec*, gpointer self);
  static gboolean on_deadline(gpointer self);

  GObjectPtr<WebKitWebView> view_;
  PageNavigationOptions options_;
  DropGuard drop_guard_;
  std::unique_ptr<Reconnect> reconnect_;  // only with an unreachable page
  GObjectPtr<GCancellable> pending_;      // scripts still running in the page
  NavigationGestures gestures_;
  std::string committed_uri_;
  bool provisional_ = false;         // a main-frame load has started and not committed
  bool showing_error_page_ = false;  // the next commit is the unreachable page
  guint deadline_ = 0;
  bool deadline_passed_ = false;
};

}  // namespace quillora::shell::gtk

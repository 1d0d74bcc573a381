// Where a window's web view may go: the WebKit side of the view's navigation decisions
// (shell/navigation/navigation_decisions.h). Each policy decision, load event and failure
// of the view is turned into the one neutral navigation value and put to those decisions,
// which feed the view's record of recent navigations once per policy decision (the
// downloads read it too). Top-level navigations are put to the window's rule; frames load
// in place. WebKitGTK does not say which frame a navigation action is for, so:
// - a link the rule sends away is stopped before any request when the link script saw
//   the click and says its target is the top-level document (link_clicks.h);
// - every other web page is let through, and the main frame's response is checked
//   (WebKit says which response is the main frame's): one the rule sends away is
//   refused there and handed out, as is a top-level data: document or a blob: of
//   another site (frames keep theirs);
// - an address no frame can show (mailto:, tel:) is let fail, and only the main frame's
//   failure is handed out.
// Each address handed out says whether the user's own action started it. An about:
// document is whoever made it: the document is asked for the origin it took, and is a
// visit until it says the window's own site. When the window's own site cannot be reached,
// recovery's UnreachableSite shows the program's page for it; another site's failure is the
// engine's to show. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/navigation/drop_guard.h"
#include "shell/gtk/navigation/link_clicks.h"
#include "shell/gtk/recovery/reconnect.h"
#include "shell/gtk/recovery/unreachable_site.h"
#include "shell/navigation/navigation_decisions.h"
#include "shell/navigation/recent_navigations.h"
#include "shell/navigation/shown_document.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

struct PageNavigationOptions {
  std::string start_uri;
  std::string program_name;                          // prefixes what goes to standard error
  NavigationRule rule;                               // empty: everything is home
  std::function<void(const OpenRequest&)> hand_out;  // empty: what leaves is dropped
  UnreachablePage unreachable_page;                  // empty: the engine's error text
  std::chrono::milliseconds first_retry_delay = gtk::first_retry_delay;
  // See UnreachableSiteOptions::load_deadline.
  std::chrono::milliseconds load_deadline = default_load_deadline;
  // A window.open the user's gesture started in a page of the window's own site: a new
  // view for it (see popup_window.h), or null when it may not have one; it is then handed
  // out. Empty: every new window is handed out.
  std::function<WebKitWebView*(const OpenRequest&)> popup;
  // The view is a window a page opened: it starts on a blank document of that page's, and
  // its navigations wait until release() says whether it may load at all.
  bool opened_by_page = false;
  // The main frame shows another document, or what is known of it changed.
  std::function<void(const ShownDocument&)> shown;
  // The view's record of recent navigations, which its downloads read too. Null: one of
  // its own.
  std::shared_ptr<RecentNavigations> recent;
};

class PageNavigation {
 public:
  // `content` is the view's user content manager.
  PageNavigation(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content,
                 PageNavigationOptions options);
  ~PageNavigation();
  PageNavigation(const PageNavigation&) = delete;
  PageNavigation& operator=(const PageNavigation&) = delete;

  // The address of the document the main frame shows: set when a load commits, and
  // followed within its origin as the document changes its own address (fragments, the
  // history API). A load that has only started does not change its origin, although the
  // view's address already has.
  const std::string& committed_uri() const { return document_.uri; }
  // The rule's verdict on the shown document: home until one commits, in a window the
  // program opened.
  NavigationVerdict where() const { return document_.where; }
  const ShownDocument& document() const { return document_; }
  // Asks the shown document whose it is, as for an about: document that commits; `then`
  // runs once it answered (or could not).
  void learn_origin(std::function<void()> then);
  // Lets the navigations of a window a page opened go on, or refuses them all.
  void release(bool load);
  // The rule's verdict on `target`, reached by a navigation of `kind` from the committed
  // document.
  NavigationVerdict verdict(const url::Url& target, NavigationKind kind) const;
  // A link the user chose to open from the page's menu, as a click on it would go: in the
  // window when the rule keeps it there, otherwise to the open-request handler; with
  // `new_window` always to the handler, the window staying as it is. The engine asks for
  // both without the user's gesture, so a page's link would reach no opener.
  void open_for_user(const std::string& uri, bool new_window);

 private:
  struct OriginQuestion;
  void origin_learned(unsigned commit, const char* origin);
  static void on_origin(GObject* view, GAsyncResult* result, gpointer question);
  void hand_out(const url::Url& target, bool user_gesture) const;
  // The neutral value for `action`, or nothing when its address does not parse.
  std::optional<NavigationRequest> request_of(WebKitNavigationAction* action,
                                              bool new_window) const;
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void decide_navigation(WebKitPolicyDecision* decision, WebKitNavigationAction* action);
  void decide_new_window(WebKitPolicyDecision* decision, WebKitNavigationAction* action);
  // Whether a new window the engine asks for may be a pop-up of ours.
  bool may_pop_up(const NavigationRequest& request) const;
  GtkWidget* create(WebKitNavigationAction* action);
  bool decide_response(WebKitPolicyDecision* decision);
  bool load_failed(const char* uri, const GError* error);
  bool load_failed_with_certificate(const char* uri);
  void load_changed(WebKitLoadEvent event);
  bool home_in_flight(const char* uri) const;

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static gboolean on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_uri_changed(GObject*, GParamSpec*, gpointer self);

  GObjectPtr<WebKitWebView> view_;
  PageNavigationOptions options_;
  NavigationDecisions decisions_;
  DropGuard drop_guard_;
  std::unique_ptr<UnreachableSite> unreachable_;  // only with an unreachable page
  GObjectPtr<GCancellable> pending_;              // scripts still running in the page
  LinkClicks link_clicks_;
  ShownDocument document_;
  unsigned commits_ = 0;  // documents committed so far: an answer about an older one is stale
  bool held_ = false;     // a page's window whose navigations wait for release()
  std::vector<GObjectPtr<WebKitPolicyDecision>> held_decisions_;
};

}  // namespace quillora::shell::gtk

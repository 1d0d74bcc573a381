// The web app's own notifications as desktop notifications (GNotification, so the
// desktop shows the app's name and icon): which origins may show them without asking,
// showing them, a click that brings the sending window forward and tells its page, and
// a page that withdraws one. Main thread only.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/permissions/rate_limit.h"

namespace quillora::shell::gtk {

class WebNotifications {
 public:
  // `present` shows and focuses the window with that label; `program_name` prefixes what
  // goes to standard error.
  WebNotifications(GApplication* application, std::string icon_name, std::string program_name,
                   std::function<void(std::string_view label)> present);
  ~WebNotifications();
  WebNotifications(const WebNotifications&) = delete;
  WebNotifications& operator=(const WebNotifications&) = delete;

  // At most this many notifications a minute from one window; further ones are dropped.
  static constexpr std::size_t most_per_minute = 10;
  // Notifications remembered for their clicks and withdrawals; the oldest is forgotten
  // beyond this (the desktop keeps showing it; a click on it then does nothing).
  static constexpr std::size_t most_remembered = 64;

  // The origin of `uri` may show notifications, granted up front: its pages find the
  // permission granted and are never asked. Web processes started later get it. No
  // other origin is ever granted.
  void allow_origin_of(std::string_view uri);
  // Hands the allowed origins to every web process of `context` as it starts.
  void attach(WebKitWebContext* context);
  // The view's notifications go to the desktop; `label` names its window, and
  // `committed_document` gives the address of the document its main frame shows.
  void attach(WebKitWebView* view, const std::string& label,
              std::function<std::string()> committed_document);
  // Whether a page of `view` that asks to show notifications is granted them: the view is
  // attached, and the document its window shows is of an allowed origin. Asked by
  // permission_requests.h, which refuses what this does not grant.
  bool grants_request_from(WebKitWebView* view) const;

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    std::string label;
  };

  static void on_initialize_permissions(WebKitWebContext* context, gpointer self);
  static gboolean on_show(WebKitWebView* view, WebKitNotification* notification, gpointer self);
  static void on_closed(WebKitNotification* notification, gpointer self);
  static void on_clicked(GSimpleAction* action, GVariant* id, gpointer self);
  void withdraw(guint64 id);
  // Whether the window `label` may show one more notification now.
  bool admit(const std::string& label);
  void forget_oldest_beyond(std::size_t most);

  GApplication* application_;
  std::string icon_name_;
  std::function<void(std::string_view)> present_;
  std::vector<std::string> allowed_;                      // origins as scheme://host[:port]
  std::map<guint64, Shown> shown_;                        // by WebKit's notification id
  std::map<std::string, RateLimit, std::less<>> limits_;  // by window label
  ReportOnce limit_reported_;
};

}  // namespace quillora::shell::gtk

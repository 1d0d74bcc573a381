// A sign-in pop-up: window.open with a width or height, from the user's click in the web
// app's own page, opens in a small window of ours instead of the browser, in the same web
// process as its opener, so that the provider's page can hand its result to
// window.opener. The engine does not say which frame opened it, so it starts as whoever
// made its first, blank document (a frame of another site, perhaps): the strip names that
// site, and goes only once a page of the web app's own site commits in it; its title
// starts with the site. It has its opener's navigation rule; its page gets no bridge and
// opens no windows of its own. It closes when its page calls window.close(), when the
// user closes it, and when its opener is hidden. A window.open without such features is
// no pop-up: its address goes to the opener's hand-out instead, nothing is shown and
// nothing loads. A page that asks for exactly its opener's size is taken for one without
// features: the engine reports them alike. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/navigation/page_navigation.h"
#include "shell/gtk/window/visit_strip.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

struct PopupServices {
  GtkWindow* opener_window = nullptr;
  WebKitSettings* settings = nullptr;
  NavigationRule rule;
  std::function<void(const OpenRequest&)> hand_out;
  std::string back_label;
  std::string program_name;  // prefixes what goes to standard error
  // The pop-up closed, or turned out to be no pop-up; it may be destroyed once the
  // signal that said so has returned.
  std::function<void()> closed;
};

class PopupWindow {
 public:
  // Makes the view for a window.open of `opener`'s page; the engine loads `request` into
  // it. `user_gesture` is the opener's, for a hand-out.
  PopupWindow(WebKitWebView* opener, const OpenRequest& request, PopupServices services);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* view() const { return view_; }
  bool open() const { return open_; }
  // Hides it for good and says so.
  void close();

  // Size bounds for what a page asks.
  static constexpr int min_width = 320;
  static constexpr int min_height = 240;
  static constexpr int max_width = 1000;
  static constexpr int max_height = 900;

 private:
  void ready_to_show();
  // The strip and the title follow whose document the pop-up shows.
  void follow_document();
  static void on_ready_to_show(WebKitWebView*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_title(GObject*, GParamSpec*, gpointer self);

  PopupServices services_;
  OpenRequest request_;
  WebKitWebView* opener_;  // outlives its pop-ups
  ToplevelPtr<GtkWindow> window_;
  WebKitWebView* view_ = nullptr;  // window_ holds it
  GObjectPtr<WebKitUserContentManager> content_;
  std::unique_ptr<VisitStrip> strip_;
  std::unique_ptr<PageNavigation> navigation_;
  bool open_ = true;
};

}  // namespace quillora::shell::gtk

// One application window: a GtkWindow holding one WebKitWebView, made from the
// program's WindowOptions, turning GTK and WebKit signals into window events and page
// calls; where its view may go is page_navigation.h's. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/gtk/bridge/page_bridge.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/input/key_actions.h"
#include "shell/gtk/input/page_menu.h"
#include "shell/gtk/input/zoom_input.h"
#include "shell/gtk/navigation/page_navigation.h"
#include "shell/gtk/recovery/crash_recovery.h"
#include "shell/gtk/window/drag_region.h"
#include "shell/gtk/window/notice_bar.h"
#include "shell/gtk/window/title_bar.h"
#include "shell/gtk/window/visit_strip.h"
#include "shell/gtk/window/window_popups.h"
#include "shell/window.h"

namespace quillora::shell::gtk {

class DesktopWindow;

struct WindowServices {
  WebKitWebContext* context = nullptr;
  // The first view made; later views share its web process (and its settings).
  WebKitWebView* related_view = nullptr;
  // Shared by every view (a view made from properties does not take its related
  // view's settings by itself).
  WebKitSettings* settings = nullptr;
  bool page_bridge = false;
  std::string start_uri;
  std::string program_name;  // prefixes what goes to standard error
  std::chrono::milliseconds first_retry_delay = gtk::first_retry_delay;
  std::chrono::milliseconds load_deadline = default_load_deadline;
  // Where what leaves the window goes (the program's open-request handler).
  std::function<void(const OpenRequest&)> hand_out;
  // A page called the bridge; the message is what the bridge's world posted (see
  // parse_bridge_message). The reply and its context are valid for the call only; keep
  // them through PageReply.
  std::function<void(DesktopWindow&, std::string message, WebKitScriptMessageReply*, JSCContext*)>
      on_page_call;
  // A close request that no handler prevented.
  std::function<void(DesktopWindow&)> on_close;
  // A pop-up of the window's page was made (its view, for the program's per-view checks).
  std::function<void(WebKitWebView*)> on_popup;
  // Acts on the menu entry a key belongs to, if any; whether there was one.
  std::function<bool(guint keyval, GdkModifierType state)> menu_key;
  // Whether a page may start a web process now (not once the engine on disk was replaced);
  // unset: always.
  std::function<bool()> may_start_web_process;
};

class DesktopWindow {
 public:
  static std::unique_ptr<DesktopWindow> create(WindowOptions options, WindowServices services);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  const std::string& label() const { return options_.label; }
  // The window starts at one of the app's own compiled-in pages.
  bool shows_local_page() const { return options_.address.kind == PageAddress::Kind::local; }
  GtkWindow* window() const { return window_.get(); }
  // Puts the placement into effect (see apply_placement).
  void place(Placement placement);
  WebKitWebView* view() const { return view_; }

  using EventHandler = std::function<void(WindowEvent&)>;
  void add_event_handler(EventHandler handler);
  // Delivers `event` to every handler, in the order they were added.
  void emit(WindowEvent& event);
  // Raises a close request as the title bar's close button does.
  void request_close();

  // The size of the web view, in logical pixels.
  Size inner_size() const;
  Geometry geometry() const;

  // The address of the document the window shows (see PageNavigation::committed_uri).
  const std::string& committed_uri() const { return navigation_->committed_uri(); }
  // Whether the window's document is on its own site or visiting another.
  NavigationVerdict where() const { return navigation_->where(); }
  // What the view's engine said of its recent navigations, by address: its navigation
  // feeds it, its downloads read it.
  const std::shared_ptr<RecentNavigations>& recent_navigations() const {
    return recent_navigations_;
  }
  // The bar across the top of the window, shown with `notice`; its button calls `clicked`.
  void show_notice(const WindowNotice& notice, std::function<void()> clicked);

 private:
  DesktopWindow(WindowOptions options, WindowServices services);
  // Starts loading the window's page unless it has started already: at its first showing.
  void load_page();
  void build();
  void connect_signals();
  void start_loading();
  static void on_first_view_loaded(WebKitWebView* first, WebKitLoadEvent event, gpointer self);
  // The strip's button: back to the window's own site.
  void go_home();
  WebKitWebView* make_popup(const OpenRequest& request);

  static void on_show(GtkWidget*, gpointer self);
  static void on_hide(GtkWidget*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_scale_factor(GObject*, GParamSpec*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self);

  WindowOptions options_;
  WindowServices services_;
  ToplevelPtr<GtkWindow> window_;
  WebKitWebView* view_ = nullptr;   // window_ holds it
  GtkWidget* page_area_ = nullptr;  // window_ holds it: the strip above the view
  GObjectPtr<WebKitUserContentManager> content_;
  std::vector<EventHandler> handlers_;
  std::optional<GdkPoint> last_position_;
  std::optional<GdkRectangle> last_size_;
  NoticeBar notice_bar_;
  std::unique_ptr<VisitStrip> visit_strip_;
  WindowPopups popups_;
  std::shared_ptr<RecentNavigations> recent_navigations_;
  std::unique_ptr<PageNavigation> navigation_;
  std::unique_ptr<DragRegion> drag_region_;
  std::unique_ptr<CrashRecovery> crash_recovery_;
  std::unique_ptr<KeyActions> key_actions_;
  std::unique_ptr<PageMenu> page_menu_;  // the web app's windows only
  std::unique_ptr<TitleBar> title_bar_;
  std::unique_ptr<ZoomInput> zoom_input_;
  bool layer_surface_ = false;               // made as the overlay where there is a layer shell
  std::optional<Placement> sent_placement_;  // the EWMH hints last sent
  bool page_requested_ = false;
  bool may_start_web_process() const;
  // The page cannot be shown until a restart: the notice's page text stands in for it.
  void hold_page();
  void show_held_page();
  bool page_held_ = false;
  std::string held_text_;
  GtkWidget* held_label_ = nullptr;       // page_area_ holds it, over the view
  WebKitWebView* waiting_for_ = nullptr;  // the related view whose first load this one awaits
};

}  // namespace quillora::shell::gtk

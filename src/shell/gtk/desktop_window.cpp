#include "shell/gtk/desktop_window.h"

#include <algorithm>
#include <utility>

#include <cstdio>

#include "shell/gtk/glib_handles.h"
#include "shell/gtk/local_pages.h"
#include "shell/gtk/placement.h"
#include "shell/gtk/window_position.h"
#include "shell/gtk/zoom_steps.h"
#include "url/origin.h"
#include "url/url.h"

// Xlib defines a Status macro; it comes last.
#include <gdk/gdkx.h>

namespace quillora::shell::gtk {
namespace {

constexpr std::string_view title_bar_css = R"CSS(
headerbar.quillora-blend {
  background: none;
  background-color: @theme_bg_color;
  border: none;
  box-shadow: none;
  min-height: 28px;
  padding-top: 0;
  padding-bottom: 0;
}
headerbar.quillora-blend.quillora-content {
  border-radius: 0;
}
)CSS";

// Read in a world of our own, so the page's scripts cannot change the answer.
constexpr const char* page_background_script =
    "getComputedStyle(document.body || document.documentElement).backgroundColor";
constexpr const char* title_bar_world = "quillora-title-bar";

// Computed colours come as "rgb(r, g, b)" or "rgba(r, g, b, a)"; anything else, and
// fully transparent colours, leave the title bar in the theme's colour.
bool is_opaque_css_colour(std::string_view colour) {
  const bool rgb = colour.starts_with("rgb(") || colour.starts_with("rgba(");
  if (!rgb || !colour.ends_with(')')) return false;
  if (colour.find_first_not_of("rgba(0123456789., )") != std::string_view::npos) return false;
  return !colour.starts_with("rgba(") || !colour.ends_with(", 0)");
}

int rounded(double value) {
  return static_cast<int>(value + 0.5);
}

// Main frame only, at document start; in the page's own world unless `world` names one.
void add_script(WebKitUserContentManager* content, std::string_view source,
                const char* world = nullptr) {
  const std::string text(source);
  const GPtr<WebKitUserScript, webkit_user_script_unref> script(
      world == nullptr
          ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::create(WindowOptions options,
                                                     WindowServices services) {
  std::unique_ptr<DesktopWindow> window(new DesktopWindow(std::move(options), std::move(services)));
  window->build();
  window->connect_signals();
  // A window's page loads when the window is first shown (on_show): a hidden one's would
  // hold memory, a whole web app's on a heavy site, and compete with the page on screen.
  if (window->options_.visible) gtk_widget_show(GTK_WIDGET(window->window()));
  return window;
}

void DesktopWindow::load_page() {
  if (page_requested_) return;
  page_requested_ = true;
  // A view sharing a web process starts its load once the first view's first load is
  // done: started while that one was still under way, a load now and then never went out
  // (the overlay shown just after start never asked for its page, about 1 in 4 starts on
  // two loaded cores).
  WebKitWebView* first = services_.related_view;
  if (first != nullptr &&
      (webkit_web_view_get_uri(first) == nullptr || webkit_web_view_is_loading(first))) {
    waiting_for_ = first;
    // Cleared should that view go first.
    g_object_add_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer*>(&waiting_for_));
    g_signal_connect(first, "load-changed", G_CALLBACK(on_first_view_loaded), this);
    return;
  }
  start_loading();
}

void DesktopWindow::on_first_view_loaded(WebKitWebView* first, WebKitLoadEvent event,
                                         gpointer self) {
  // Finished comes after a failure too, so a page that cannot load holds nobody up.
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto& window = *static_cast<DesktopWindow*>(self);
  g_signal_handlers_disconnect_by_data(first, self);
  g_object_remove_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer*>(&window.waiting_for_));
  window.waiting_for_ = nullptr;
  window.start_loading();
}

void DesktopWindow::start_loading() {
  webkit_web_view_load_uri(view_, services_.start_uri.c_str());
}

void DesktopWindow::go_home() {
  // The newest page of the window's own site in its history, as Back would reach it; else
  // its start address.
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  for (int step = -1;; --step) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(history, step);
    if (item == nullptr) break;
    const auto address = url::parse(webkit_back_forward_list_item_get_uri(item));
    if (address &&
        navigation_->verdict(*address, NavigationKind::history) == NavigationVerdict::home) {
      webkit_web_view_go_to_back_forward_list_item(view_, item);
      return;
    }
  }
  webkit_web_view_load_uri(view_, services_.start_uri.c_str());
}

WebKitWebView* DesktopWindow::make_popup(const OpenRequest& request) {
  const auto open = std::ranges::count_if(popups_, [](const auto& p) { return p->open(); });
  if (static_cast<std::size_t>(open) >= max_popups) return nullptr;
  popups_.push_back(std::make_unique<PopupWindow>(
      view_, request,
      PopupServices{.opener_window = window_.get(),
                    .settings = services_.settings,
                    .rule = options_.navigation_rule,
                    .hand_out = services_.hand_out,
                    .back_label = options_.back_home_label,
                    .program_name = services_.program_name,
                    .closed = [this] {
                      if (reap_popups_ == 0) reap_popups_ = g_idle_add(on_reap_popups, this);
                    }}));
  WebKitWebView* view = popups_.back()->view();
  if (services_.on_popup) services_.on_popup(view);
  return view;
}

void DesktopWindow::close_popups() {
  for (const auto& popup : popups_)
    popup->close();
}

gboolean DesktopWindow::on_reap_popups(gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  window.reap_popups_ = 0;
  std::erase_if(window.popups_, [](const auto& popup) { return !popup->open(); });
  return G_SOURCE_REMOVE;
}

DesktopWindow::DesktopWindow(WindowOptions options, WindowServices services)
    : options_(std::move(options)), services_(std::move(services)) {}

DesktopWindow::~DesktopWindow() {
  // What is still running or connected ends before the widgets go; the members release
  // the rest, the window last.
  drag_region_.reset();
  crash_recovery_.reset();
  key_actions_.reset();
  if (reap_popups_ != 0) g_source_remove(reap_popups_);
  popups_.clear();
  navigation_.reset();
  visit_strip_.reset();
  g_cancellable_cancel(pending_.get());
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (waiting_for_ != nullptr) {
    g_signal_handlers_disconnect_by_data(waiting_for_, this);
    g_object_remove_weak_pointer(G_OBJECT(waiting_for_),
                                 reinterpret_cast<gpointer*>(&waiting_for_));
  }
  g_signal_handlers_disconnect_by_data(content_.get(), this);
}

void DesktopWindow::place(Placement placement) {
  apply_placement(window_.get(), placement, sent_placement_);
}

void DesktopWindow::build() {
  window_.reset(GTK_WINDOW(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  gtk_window_set_title(window_.get(), options_.title.c_str());
  gtk_window_set_resizable(window_.get(), options_.resizable);
  // A window made as the overlay stays a layer surface where there is a layer shell; its
  // placement then only chooses the layer.
  if (options_.placement == Placement::overlay)
    layer_surface_ = make_overlay_surface(window_.get());
  place(options_.placement);

  content_ = adopt(webkit_user_content_manager_new());
  const std::string bridge_world(bridge_world_name);
  if (services_.page_bridge) {
    add_script(content_.get(), bridge_world_script(), bridge_world.c_str());
    add_script(content_.get(), bridge_script());
  }
  if (options_.initialization_script) add_script(content_.get(), *options_.initialization_script);
  if (services_.page_bridge) {
    const std::string name(bridge_handler_name);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_.get(), name.c_str(), bridge_world.c_str());
  }

  // A view related to the first one shares its web process: three windows cost
  // one web process instead of three. Each keeps its own user content manager,
  // so scripts and bridge calls stay per window.
  if (services_.related_view != nullptr) {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                         services_.related_view, "settings", services_.settings,
                                         "user-content-manager", content_.get(), nullptr));
  } else {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", services_.context,
                                         "settings", services_.settings, "user-content-manager",
                                         content_.get(), nullptr));
  }

  if (options_.zoomable) webkit_web_view_set_zoom_level(view_, clamp_zoom(options_.zoom));
  restore_position();

  // The minimum and (for fixed windows) the exact size belong to the page area,
  // so they are asked of the view; GTK adds the title bar around it.
  if (options_.min_inner_size) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), rounded(options_.min_inner_size->width),
                                rounded(options_.min_inner_size->height));
  }
  if (options_.inner_size) {
    const int width = rounded(options_.inner_size->width);
    const int height = rounded(options_.inner_size->height);
    // A layer surface takes the size it asks for: nobody resizes it.
    if (options_.resizable && !layer_surface_)
      gtk_window_set_default_size(window_.get(), width, height);
    else
      gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  }

  visit_strip_ = std::make_unique<VisitStrip>(options_.back_home_label, [this] { go_home(); });
  navigation_ = std::make_unique<PageNavigation>(
      window_.get(), view_, content_.get(),
      PageNavigationOptions{
          .start_uri = services_.start_uri,
          .program_name = services_.program_name,
          .rule = options_.navigation_rule,
          .hand_out = services_.hand_out,
          .unreachable_page = options_.unreachable_page,
          .first_retry_delay = services_.first_retry_delay,
          .load_deadline = services_.load_deadline,
          // Our own pages open no pop-ups: nothing of theirs signs in.
          .popup = shows_local_page()
                       ? std::function<WebKitWebView*(const OpenRequest&)>{}
                       : [this](const OpenRequest& request) { return make_popup(request); },
          .committed = [this](
                           const std::string& uri,
                           NavigationVerdict where) { visit_strip_->follow(view_, uri, where); }});

  crash_recovery_ =
      std::make_unique<CrashRecovery>(view_, options_.label, options_.unreachable_page,
                                      services_.start_uri, services_.program_name);

  // Local pages in every window may mark strips to move the window by; it needs
  // no permission, as it only moves the window the user is pressing on.
  drag_region_ = std::make_unique<DragRegion>(
      window_.get(), view_, content_.get(), bridge_world.c_str(),
      [this](std::string_view document) {
        return is_local_uri(document) && url::same_origin(document, committed_uri());
      });

  // The page area: the strip shown while another site is visited, and the page below it.
  page_area_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(page_area_), visit_strip_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page_area_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_widget_show(page_area_);
  key_actions_ = std::make_unique<KeyActions>(
      window_.get(), view_, page_area_, options_.browser_keys,
      KeyActionServices{
          .close = [this] { request_close(); },
          .menu_key =
              [this](guint keyval, GdkModifierType state) {
                return services_.menu_key && services_.menu_key(keyval, state);
              },
          .open_link = [this](const std::string& uri,
                              bool new_window) { navigation_->open_for_user(uri, new_window); }});

  GtkWidget* bar = build_title_bar();
  if (bar != nullptr && layer_surface_) {
    // A layer surface has no window decorations: its title bar, with the close button,
    // is part of the content.
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), page_area_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_.get()), column);
    gtk_widget_show(column);
  } else {
    if (bar != nullptr) gtk_window_set_titlebar(window_.get(), bar);
    gtk_container_add(GTK_CONTAINER(window_.get()), page_area_);
  }
  // After the title bar: GTK replaces the X title when a custom title bar is set.
  gtk_window_set_title(window_.get(), options_.title.c_str());
  gtk_widget_show(GTK_WIDGET(view_));
}

GtkWidget* DesktopWindow::build_title_bar() {
  const bool transparent = options_.title_bar_style == TitleBarStyle::transparent;
  if (!transparent && !options_.hidden_title) return nullptr;
  // GTK cannot draw a page under the window manager's title bar; a header bar of
  // our own with no title text, flat and in the window's colour, is the nearest.
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  if (options_.hidden_title) {
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar),
                                    gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  } else {
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), options_.title.c_str());
  }
  if (transparent) {
    title_bar_style_ = adopt(gtk_css_provider_new());
    set_title_bar_colour({});
    GtkStyleContext* style = gtk_widget_get_style_context(bar);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(title_bar_style_.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_class(style, "quillora-blend");
    // Square where it sits in the content, with no rounded window frame around it.
    if (layer_surface_) gtk_style_context_add_class(style, "quillora-content");
  }
  gtk_widget_show_all(bar);
  return bar;
}

void DesktopWindow::connect_signals() {
  connect_signal(window_.get(), "show", on_show, this);
  connect_signal(window_.get(), "hide", on_hide, this);
  connect_signal(window_.get(), "delete-event", on_delete, this);
  connect_signal(window_.get(), "configure-event", on_configure, this);
  connect_signal(window_.get(), "focus-in-event", on_focus_in, this);
  connect_signal(window_.get(), "focus-out-event", on_focus_out, this);
  connect_signal(window_.get(), "notify::scale-factor", on_scale_factor, this);
  if (title_bar_style_) connect_signal(view_, "load-changed", on_load_changed, this);
  if (options_.zoomable) {
    connect_signal(window_.get(), "key-press-event", on_zoom_key, this);
    connect_signal(view_, "scroll-event", on_zoom_wheel, this);
  }
  if (services_.page_bridge) {
    const std::string signal =
        "script-message-with-reply-received::" + std::string(bridge_handler_name);
    connect_signal(content_.get(), signal.c_str(), on_script_message, this);
  }
}

void DesktopWindow::add_event_handler(EventHandler handler) {
  handlers_.push_back(std::move(handler));
}

void DesktopWindow::emit(WindowEvent& event) {
  // A handler may add handlers; deliver to the ones present when the event came.
  const auto handlers = handlers_;
  for (const auto& handler : handlers)
    handler(event);
}

void DesktopWindow::request_close() {
  WindowEvent event{WindowEventKind::close_requested};
  emit(event);
  // The close callback destroys this object; nothing may touch it afterwards.
  if (!event.close_prevented) services_.on_close(*this);
}

Size DesktopWindow::inner_size() const {
  // The strip, when shown, takes its height from the page, not from the window.
  GtkAllocation allocation;
  gtk_widget_get_allocation(page_area_, &allocation);
  if (!gtk_widget_get_realized(GTK_WIDGET(view_))) {
    // Never shown yet: the size it will get.
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(window_.get(), &width, &height);
    gtk_widget_get_size_request(GTK_WIDGET(view_), &allocation.width, &allocation.height);
    if (options_.resizable && width > 0) allocation.width = width;
    if (options_.resizable && height > 0) allocation.height = height;
  }
  return {static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
}

Geometry DesktopWindow::geometry() const {
  Geometry geometry;
  geometry.inner_size = inner_size();
  geometry.maximized = gtk_window_is_maximized(window_.get()) != FALSE;
  // Only X11 tells applications where their windows are.
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window_.get())))) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window_.get(), &x, &y);
    geometry.position = Point{static_cast<double>(x), static_cast<double>(y)};
  }
  return geometry;
}

void DesktopWindow::restore_position() {
  if (options_.maximized) gtk_window_maximize(window_.get());
  if (!options_.position) return;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_.get()));
  if (!GDK_IS_X11_DISPLAY(display)) return;
  std::vector<Rectangle> screens;
  for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, index), &area);
    screens.push_back({area.x, area.y, area.width, area.height});
  }
  const int x = rounded(options_.position->x);
  const int y = rounded(options_.position->y);
  const Size size = options_.inner_size.value_or(Size{});
  if (!title_bar_reachable({x, y, rounded(size.width), rounded(size.height)}, screens)) return;
  gtk_window_move(window_.get(), x, y);
}

void DesktopWindow::set_title_bar_colour(std::string_view colour) {
  std::string css(title_bar_css);
  if (!colour.empty())
    css += "headerbar.quillora-blend { background-color: " + std::string(colour) + "; }\n";
  gtk_css_provider_load_from_data(title_bar_style_.get(), css.c_str(), -1, nullptr);
}

void DesktopWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The title bar takes the page's background, so the two read as one surface.
  webkit_web_view_evaluate_javascript(view, page_background_script, -1, title_bar_world, nullptr,
                                      static_cast<DesktopWindow*>(self)->pending_.get(),
                                      on_page_background, self);
}

void DesktopWindow::on_show(GtkWidget*, gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  window.load_page();
  WindowEvent event{WindowEventKind::shown};
  window.emit(event);
}

gboolean DesktopWindow::on_zoom_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK && modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK))
    return FALSE;
  auto& window = *static_cast<DesktopWindow*>(self);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      window.zoom_step(true);
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      window.zoom_step(false);
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      window.zoom_to(1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean DesktopWindow::on_zoom_wheel(GtkWidget*, GdkEventScroll* event, gpointer self) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  auto& window = *static_cast<DesktopWindow*>(self);
  if (event->direction == GDK_SCROLL_UP ||
      (event->direction == GDK_SCROLL_SMOOTH && event->delta_y < 0)) {
    window.zoom_step(true);
  } else if (event->direction == GDK_SCROLL_DOWN ||
             (event->direction == GDK_SCROLL_SMOOTH && event->delta_y > 0)) {
    window.zoom_step(false);
  }
  return TRUE;  // Ctrl with the wheel never scrolls the page
}

void DesktopWindow::zoom_step(bool in) {
  zoom_to(next_zoom(webkit_web_view_get_zoom_level(view_), in));
}

void DesktopWindow::zoom_to(double level) {
  if (level == webkit_web_view_get_zoom_level(view_)) return;
  webkit_web_view_set_zoom_level(view_, level);
  WindowEvent event{WindowEventKind::zoom_changed};
  event.zoom = level;
  emit(event);
}

void DesktopWindow::on_hide(GtkWidget*, gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  // A sign-in pop-up belongs to its opener's page, which the user put away.
  window.close_popups();
  WindowEvent event{WindowEventKind::hidden};
  window.emit(event);
}

void DesktopWindow::on_page_background(GObject* view, GAsyncResult* result, gpointer self) {
  GError* raw_error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error);
  GErrorPtr error(raw_error);
  if (value == nullptr) return;  // cancelled (the window is gone) or no body: keep the theme's
  GObjectPtr<JSCValue> owned(value);
  if (!jsc_value_is_string(value)) return;
  GCharPtr colour(jsc_value_to_string(value));
  if (is_opaque_css_colour(colour.get()))
    static_cast<DesktopWindow*>(self)->set_title_bar_colour(colour.get());
}

gboolean DesktopWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<DesktopWindow*>(self)->request_close();
  // Closing is ours to do (or not): GTK must never destroy the window itself.
  return TRUE;
}

gboolean DesktopWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  const GdkPoint position{event->x, event->y};
  const GdkRectangle size{0, 0, event->width, event->height};
  const bool moved = window.last_position_ && (window.last_position_->x != position.x ||
                                               window.last_position_->y != position.y);
  const bool resized = window.last_size_ && (window.last_size_->width != size.width ||
                                             window.last_size_->height != size.height);
  window.last_position_ = position;
  window.last_size_ = size;
  if (moved) {
    WindowEvent moved_event{WindowEventKind::moved};
    window.emit(moved_event);
  }
  if (resized) {
    WindowEvent resized_event{WindowEventKind::resized};
    window.emit(resized_event);
  }
  return FALSE;
}

gboolean DesktopWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  WindowEvent event{WindowEventKind::keyboard_focus_changed, true};
  static_cast<DesktopWindow*>(self)->emit(event);
  return FALSE;
}

gboolean DesktopWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  WindowEvent event{WindowEventKind::keyboard_focus_changed, false};
  static_cast<DesktopWindow*>(self)->emit(event);
  return FALSE;
}

void DesktopWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
  WindowEvent event{WindowEventKind::scale_factor_changed};
  static_cast<DesktopWindow*>(self)->emit(event);
}

gboolean DesktopWindow::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                          WebKitScriptMessageReply* reply, gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  std::string text;
  if (jsc_value_is_string(message)) {
    GCharPtr raw(jsc_value_to_string(message));
    text = raw.get();
  }
  if (text.size() > max_bridge_message_bytes) {
    webkit_script_message_reply_return_error_message(reply, "page call too large");
    return TRUE;
  }
  window.services_.on_page_call(window, std::move(text), reply, jsc_value_get_context(message));
  return TRUE;
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/window/desktop_window.h"

#include <algorithm>
#include <utility>

#include <cstdio>

#include "shell/engine/local_pages.h"
#include "shell/gtk/bridge/bridge_content.h"
#include "shell/gtk/engine/user_scripts.h"
#include "shell/gtk/glib/address_digest.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/input/zoom_input.h"
#include "shell/gtk/window/placement.h"
#include "shell/gtk/window/title_bar.h"
#include "shell/gtk/window/window_geometry.h"
#include "shell/input/zoom_steps.h"
#include "url/origin.h"
#include "url/url.h"

namespace quillora::shell::gtk {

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

bool DesktopWindow::may_start_web_process() const {
  return !services_.may_start_web_process || services_.may_start_web_process();
}

void DesktopWindow::show_notice(const WindowNotice& notice, std::function<void()> clicked) {
  notice_bar_.show(notice.text, notice.button.label, std::move(clicked));
  held_text_ = notice.page_text;
  show_held_page();
}

void DesktopWindow::hold_page() {
  page_held_ = true;
  show_held_page();
}

void DesktopWindow::show_held_page() {
  // Until the notice comes the view stays, blank; it comes from the main loop right after.
  if (!page_held_ || held_text_.empty()) return;
  gtk_label_set_text(GTK_LABEL(held_label_), held_text_.c_str());
  gtk_widget_show(held_label_);
}

void DesktopWindow::load_page() {
  if (page_requested_) return;
  page_requested_ = true;
  // A view sharing a web process starts its load once the first view's first load is
  // done: started while that one was still under way, a load now and then never went out
  // (the overlay shown just after start never asked for its page, about 1 in 4 starts on
  // two loaded cores).
  // Workaround: WebKitGTK 2.50 now and then drops a load a related view starts during the
  // first view's first load; no upstream report found. Remove when such loads always go out.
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
  // Asked for again at the next showing; until a restart the notice says why.
  if (!may_start_web_process()) {
    page_requested_ = false;
    hold_page();
    return;
  }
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
  if (!may_start_web_process()) return nullptr;
  WebKitWebView* view = popups_.open(view_, request,
                                     PopupServices{.opener_window = window_.get(),
                                                   .settings = services_.settings,
                                                   .rule = options_.navigation_rule,
                                                   .hand_out = services_.hand_out,
                                                   .back_label = options_.back_home_label,
                                                   .program_name = services_.program_name,
                                                   .closed = {}});  // the set's own
  if (view != nullptr && services_.on_popup) services_.on_popup(view);
  return view;
}

DesktopWindow::DesktopWindow(WindowOptions options, WindowServices services)
    : options_(std::move(options)), services_(std::move(services)) {}

DesktopWindow::~DesktopWindow() {
  // What is still running or connected ends before the widgets go; the members release
  // the rest, the window last.
  drag_region_.reset();
  crash_recovery_.reset();
  key_actions_.reset();
  page_menu_.reset();
  popups_.clear();
  navigation_.reset();
  visit_strip_.reset();
  zoom_input_.reset();
  title_bar_.reset();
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
  if (services_.page_bridge) add_page_bridge(content_.get());
  if (options_.initialization_script) {
    add_user_script(content_.get(), *options_.initialization_script, page_world,
                    WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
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
  restore_position(window_.get(), options_);

  // The minimum and (for fixed windows) the exact size belong to the page area,
  // so they are asked of the view; GTK adds the title bar around it.
  if (options_.min_inner_size) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), whole_pixels(options_.min_inner_size->width),
                                whole_pixels(options_.min_inner_size->height));
  }
  if (options_.inner_size) {
    const int width = whole_pixels(options_.inner_size->width);
    const int height = whole_pixels(options_.inner_size->height);
    // A layer surface takes the size it asks for: nobody resizes it.
    if (options_.resizable && !layer_surface_)
      gtk_window_set_default_size(window_.get(), width, height);
    else
      gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  }

  visit_strip_ = std::make_unique<VisitStrip>(options_.back_home_label, [this] { go_home(); });
  recent_navigations_ = std::make_shared<RecentNavigations>(digest_of);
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
          .opened_by_page = false,
          .shown = [this](const ShownDocument& document) { visit_strip_->follow(view_, document); },
          .recent = recent_navigations_});

  crash_recovery_ = std::make_unique<CrashRecovery>(
      view_, options_.label, options_.unreachable_page, services_.start_uri, services_.program_name,
      CrashRecoveryWindow{.page_asked_for = [this] { return page_requested_; },
                          .may_start_web_process = [this] { return may_start_web_process(); },
                          .hold_page = [this] { hold_page(); }});

  // Local pages in every window may mark strips to move the window by; it needs
  // no permission, as it only moves the window the user is pressing on.
  drag_region_ = std::make_unique<DragRegion>(
      window_.get(), view_, content_.get(), std::string(bridge_world_name).c_str(),
      [this](std::string_view document) {
        return is_local_uri(document) && url::same_origin(document, committed_uri());
      });

  // The page area: the strip shown while another site is visited, and the page below it.
  page_area_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(page_area_), notice_bar_.widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page_area_), visit_strip_->widget(), FALSE, FALSE, 0);
  // Over the view, so a window sized by its view keeps its size while the label shows.
  GtkWidget* view_frame = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(view_frame), GTK_WIDGET(view_));
  held_label_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(held_label_), TRUE);
  gtk_label_set_justify(GTK_LABEL(held_label_), GTK_JUSTIFY_CENTER);
  gtk_widget_set_no_show_all(held_label_, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(view_frame), held_label_);
  gtk_widget_show(view_frame);
  gtk_box_pack_start(GTK_BOX(page_area_), view_frame, TRUE, TRUE, 0);
  gtk_widget_show(page_area_);
  key_actions_ = std::make_unique<KeyActions>(
      window_.get(), view_, page_area_, options_.browser_keys,
      KeyActionServices{.close = [this] { request_close(); },
                        .menu_key =
                            [this](guint keyval, GdkModifierType state) {
                              return services_.menu_key && services_.menu_key(keyval, state);
                            }});
  if (options_.browser_keys) {
    page_menu_ = std::make_unique<PageMenu>(window_.get(), view_,
                                            [this](const std::string& uri, bool new_window) {
                                              navigation_->open_for_user(uri, new_window);
                                            });
  }

  title_bar_ = TitleBar::create(options_, layer_surface_);
  GtkWidget* bar = title_bar_ ? title_bar_->widget() : nullptr;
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
  // Workaround: GTK 3.24.38 gtk_window_set_titlebar takes the window title from the header
  // bar's; no upstream report found. Remove when the title survives set_titlebar.
  gtk_window_set_title(window_.get(), options_.title.c_str());
  gtk_widget_show(GTK_WIDGET(view_));
}

void DesktopWindow::connect_signals() {
  connect_signal(window_.get(), "show", on_show, this);
  connect_signal(window_.get(), "hide", on_hide, this);
  connect_signal(window_.get(), "delete-event", on_delete, this);
  connect_signal(window_.get(), "configure-event", on_configure, this);
  connect_signal(window_.get(), "focus-in-event", on_focus_in, this);
  connect_signal(window_.get(), "focus-out-event", on_focus_out, this);
  connect_signal(window_.get(), "notify::scale-factor", on_scale_factor, this);
  if (title_bar_) title_bar_->follow(view_);
  if (options_.zoomable) {
    zoom_input_ = std::make_unique<ZoomInput>(window_.get(), view_, [this](double level) {
      WindowEvent event{WindowEventKind::zoom_changed};
      event.zoom = level;
      emit(event);
    });
  }
  if (services_.page_bridge)
    connect_signal(content_.get(), bridge_call_signal().c_str(), on_script_message, this);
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
  return page_area_size(window_.get(), page_area_, view_, options_.resizable);
}

Geometry DesktopWindow::geometry() const {
  return window_geometry(window_.get(), inner_size());
}

void DesktopWindow::on_show(GtkWidget*, gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  window.load_page();
  WindowEvent event{WindowEventKind::shown};
  window.emit(event);
}

void DesktopWindow::on_hide(GtkWidget*, gpointer self) {
  auto& window = *static_cast<DesktopWindow*>(self);
  // A sign-in pop-up belongs to its opener's page, which the user put away.
  window.popups_.close_all();
  WindowEvent event{WindowEventKind::hidden};
  window.emit(event);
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
  std::optional<std::string> text = bridge_message_text(message);
  if (!text) {
    webkit_script_message_reply_return_error_message(reply, "page call too large");
    return TRUE;
  }
  window.services_.on_page_call(window, std::move(*text), reply, jsc_value_get_context(message));
  return TRUE;
}

}  // namespace quillora::shell::gtk

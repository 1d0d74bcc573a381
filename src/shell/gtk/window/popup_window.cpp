#include "shell/gtk/window/popup_window.h"

#include <algorithm>
#include <string>

namespace quillora::shell::gtk {
namespace {

// A pop-up asks for a width or a height. The engine gives a window.open without them the
// size of its opener's page, and sets its bars alike with features or without; so a size
// other than that one is what tells a pop-up from a tab.
// Workaround: WebKitGTK 2.50 does not say whether window.open had features; no upstream
// report found. Remove when WebKitWindowProperties tells a tab from a pop-up.
bool asks_for_popup(WebKitWindowProperties* properties, GtkWidget* opener) {
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(properties, &asked);
  const int opener_width = gtk_widget_get_allocated_width(opener);
  const int opener_height = gtk_widget_get_allocated_height(opener);
  return (asked.width > 0 && asked.width != opener_width) ||
         (asked.height > 0 && asked.height != opener_height);
}

}  // namespace

PopupWindow::PopupWindow(WebKitWebView* opener, const OpenRequest& request, PopupServices services)
    : services_(std::move(services)), request_(request), opener_(opener) {
  window_.reset(GTK_WINDOW(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  gtk_window_set_transient_for(window_.get(), services_.opener_window);
  gtk_window_set_destroy_with_parent(window_.get(), TRUE);
  gtk_window_set_position(window_.get(), GTK_WIN_POS_CENTER_ON_PARENT);

  // A content manager of its own: none of the opener's scripts or bridge.
  content_ = adopt(webkit_user_content_manager_new());
  // Related to the opener: the same web process, which window.opener needs.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                       services_.settings, "user-content-manager", content_.get(),
                                       nullptr));
  strip_ = std::make_unique<VisitStrip>(services_.back_label, [this] { close(); });
  navigation_ = std::make_unique<PageNavigation>(
      window_.get(), view_, content_.get(),
      PageNavigationOptions{.start_uri = request_.target.href,
                            .program_name = services_.program_name,
                            .rule = services_.rule,
                            .hand_out = services_.hand_out,
                            .unreachable_page = {},
                            .first_retry_delay = gtk::first_retry_delay,
                            .load_deadline = default_load_deadline,
                            .popup = {},  // no pop-ups of pop-ups
                            .opened_by_page = true,
                            .shown = [this](const ShownDocument&) { follow_document(); },
                            // Its downloads are all refused: a record of its own will do.
                            .recent = {}});
  follow_document();

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), strip_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_.get()), column);
  gtk_widget_show(column);
  gtk_widget_show(GTK_WIDGET(view_));

  connect_signal(view_, "ready-to-show", on_ready_to_show, this);
  connect_signal(view_, "close", on_view_close, this);
  connect_signal(view_, "notify::title", on_title, this);
  connect_signal(window_.get(), "delete-event", on_delete, this);
}

PopupWindow::~PopupWindow() {
  navigation_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
}

void PopupWindow::close() {
  if (!open_) return;
  open_ = false;
  gtk_widget_hide(GTK_WIDGET(window_.get()));
  webkit_web_view_stop_loading(view_);
  if (services_.closed) services_.closed();
}

void PopupWindow::ready_to_show() {
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view_);
  if (!asks_for_popup(properties, GTK_WIDGET(opener_))) {
    // A plain window.open: a tab in a browser, so the browser's, and nothing of it is
    // asked for from in here.
    navigation_->release(false);
    if (services_.hand_out) services_.hand_out(request_);
    close();
    return;
  }
  navigation_->release(true);
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(properties, &asked);
  const int width = std::clamp(asked.width > 0 ? asked.width : 500, min_width, max_width);
  const int height = std::clamp(asked.height > 0 ? asked.height : 600, min_height, max_height);
  gtk_window_set_default_size(window_.get(), width, height);
  // Shown once its strip can say whose it is: the page (or the frame) that opened it.
  navigation_->learn_origin([this] {
    if (open_) gtk_window_present(window_.get());
  });
}

void PopupWindow::follow_document() {
  const ShownDocument& document = navigation_->document();
  strip_->follow(view_, document);
  // The page's own title only after whose it is, as browsers' pop-ups show their address:
  // a page cannot pass itself off as one of the program's windows.
  const char* title = webkit_web_view_get_title(view_);
  std::string text = site_name(document);
  if (title != nullptr && *title != 0) text += std::string(" — ") + title;
  gtk_window_set_title(window_.get(), text.c_str());
}

void PopupWindow::on_ready_to_show(WebKitWebView*, gpointer self) {
  static_cast<PopupWindow*>(self)->ready_to_show();
}

void PopupWindow::on_view_close(WebKitWebView*, gpointer self) {
  static_cast<PopupWindow*>(self)->close();
}

gboolean PopupWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<PopupWindow*>(self)->close();
  return TRUE;  // hidden here, destroyed by its owner
}

void PopupWindow::on_title(GObject*, GParamSpec*, gpointer self) {
  static_cast<PopupWindow*>(self)->follow_document();
}

}  // namespace quillora::shell::gtk

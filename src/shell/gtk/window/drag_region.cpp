#include "shell/gtk/window/drag_region.h"

#include <cmath>
#include <string>

#include "shell/gtk/engine/user_scripts.h"
#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

std::string_view drag_region_script() {
  // Registered in the capture phase before any page script runs, so the page
  // cannot stop it seeing a press. The message carries only the document's address:
  // where and when the press happened is taken from GTK's own event.
  static constexpr std::string_view script = R"JS((function () {
  'use strict';
  var handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers['quillora-drag'];
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  // A press on a control inside the strip belongs to the control.
  var controls = 'input, button, textarea, select, a, label, [contenteditable]';
  window.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || !event.isTrusted) return;
    var target = event.target;
    if (!(target instanceof Element)) return;
    if (!target.closest('[data-drag-region]') || target.closest(controls)) return;
    post(location.href);
  }, true);
})();
)JS";
  return script;
}

DragRegion::DragRegion(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content,
                       const char* world, DragPermission may_drag)
    : window_(retain(window)),
      view_(retain(view)),
      content_(retain(content)),
      world_(world),
      may_drag_(std::move(may_drag)) {
  add_user_script(content, drag_region_script(), world, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);

  const std::string name(drag_handler_name);
  webkit_user_content_manager_register_script_message_handler_in_world(content, name.c_str(),
                                                                       world);
  const std::string signal = "script-message-received::" + name;
  connect_signal(content, signal.c_str(), on_message, this);
  // Ahead of the view's own handling, which may hand the press on to a grab.
  connect_signal(view, "button-press-event", on_press, this);
  connect_signal(view, "button-release-event", on_release, this);
}

DragRegion::~DragRegion() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(
      content_.get(), std::string(drag_handler_name).c_str(), world_.c_str());
}

void DragRegion::begin_move(std::string_view document) {
  // One move per press, and only while the press lasts: the message may arrive
  // after the button has gone up, or be sent without any press at all.
  auto press = std::move(press_);
  if (press == nullptr) return;
  if (!may_drag_(document)) return;
  guint button = 0;
  double x = 0;
  double y = 0;
  if (!gdk_event_get_button(press.get(), &button) ||
      !gdk_event_get_root_coords(press.get(), &x, &y))
    return;
  gtk_window_begin_move_drag(window_.get(), static_cast<int>(button),
                             static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                             gdk_event_get_time(press.get()));
}

gboolean DragRegion::on_press(GtkWidget*, GdkEvent* event, gpointer self) {
  auto& region = *static_cast<DragRegion*>(self);
  guint button = 0;
  // A double or triple click adds an event of its own after the press that
  // made it, which was already taken.
  if (gdk_event_get_event_type(event) != GDK_BUTTON_PRESS) return FALSE;
  if (gdk_event_get_button(event, &button) && button == GDK_BUTTON_PRIMARY)
    region.press_.reset(gdk_event_copy(event));
  else
    region.press_.reset();
  return FALSE;
}

gboolean DragRegion::on_release(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<DragRegion*>(self)->press_.reset();
  return FALSE;
}

void DragRegion::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer self) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  std::string document;
  if (jsc_value_is_string(message)) {
    GCharPtr text(jsc_value_to_string(message));
    document = text.get();
  }
  static_cast<DragRegion*>(self)->begin_move(document);
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/input/zoom_input.h"

#include <utility>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/input/key_modifiers.h"
#include "shell/input/zoom_steps.h"

namespace quillora::shell::gtk {

ZoomInput::ZoomInput(GtkWindow* window, WebKitWebView* view,
                     std::function<void(double level)> changed)
    : window_(window), view_(view), changed_(std::move(changed)) {
  connect_signal(window_, "key-press-event", on_key, this);
  connect_signal(view_, "scroll-event", on_wheel, this);
}

ZoomInput::~ZoomInput() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean ZoomInput::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  const auto modifiers = shortcut_modifiers(event->state);
  if (modifiers != GDK_CONTROL_MASK && modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK))
    return FALSE;
  auto& zoom = *static_cast<ZoomInput*>(self);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      zoom.step(true);
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      zoom.step(false);
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      zoom.zoom_to(1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean ZoomInput::on_wheel(GtkWidget*, GdkEventScroll* event, gpointer self) {
  if (shortcut_modifiers(event->state) != GDK_CONTROL_MASK) return FALSE;
  auto& zoom = *static_cast<ZoomInput*>(self);
  if (event->direction == GDK_SCROLL_UP ||
      (event->direction == GDK_SCROLL_SMOOTH && event->delta_y < 0)) {
    zoom.step(true);
  } else if (event->direction == GDK_SCROLL_DOWN ||
             (event->direction == GDK_SCROLL_SMOOTH && event->delta_y > 0)) {
    zoom.step(false);
  }
  return TRUE;  // Ctrl with the wheel never scrolls the page
}

void ZoomInput::step(bool in) {
  zoom_to(next_zoom(webkit_web_view_get_zoom_level(view_), in));
}

void ZoomInput::zoom_to(double level) {
  if (level == webkit_web_view_get_zoom_level(view_)) return;
  webkit_web_view_set_zoom_level(view_, level);
  changed_(level);
}

}  // namespace quillora::shell::gtk

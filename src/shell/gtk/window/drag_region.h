// Moving a window by a strip of its local page, as a title bar is dragged: a
// primary-button press inside an element marked `data-drag-region` (but not on a
// control within it) starts the window manager's move. A script in the bridge's world,
// which no page script can reach, reports that such a press landed in the main frame's
// document, and from which address; the move is made from the press GTK itself
// delivered, so a page can never move a window the user is not pressing on, and remote
// pages not at all. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

// The script message handler the drag script posts to.
inline constexpr std::string_view drag_handler_name = "quillora-drag";

// Reports primary-button presses in drag regions to the handler above, with the
// document's address. Injected at document start in the main frame, in `world`.
std::string_view drag_region_script();

// Whether a document at this address may move the window: a local page that is the
// document the window shows now.
using DragPermission = std::function<bool(std::string_view document)>;

class DragRegion {
 public:
  // Adds the script and its handler, in script world `world`, to `content`, the user
  // content manager of `view`, which `window` shows.
  DragRegion(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content,
             const char* world, DragPermission may_drag);
  ~DragRegion();
  DragRegion(const DragRegion&) = delete;
  DragRegion& operator=(const DragRegion&) = delete;

 private:
  void begin_move(std::string_view document);
  static gboolean on_press(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEvent* event, gpointer self);
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitUserContentManager> content_;
  std::string world_;
  DragPermission may_drag_;
  // The primary-button press the view is receiving now, if any.
  GPtr<GdkEvent, gdk_event_free> press_;
};

}  // namespace quillora::shell::gtk

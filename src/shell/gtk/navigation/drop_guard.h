// Keeps a page in its window when an address or a file is dropped on it. WebKit loads a
// drop the page does not take for itself as a navigation of the main frame, which would
// replace the page; a page's own drop zones keep working. Main thread only.
// Workaround: WebKitGTK 2.50 has no setting that keeps drops from navigating; no upstream
// report found. Remove when WebKitSettings can turn drop navigation off.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/gtk/glib/glib_handles.h"
#include "url/url.h"

namespace quillora::shell::gtk {

// The addresses a drag offers: its URI list, and its text when that is one address.
std::vector<std::string> dropped_addresses(const std::vector<std::string>& uris,
                                           const std::string& text);

class DropGuard {
 public:
  explicit DropGuard(WebKitWebView* view);
  ~DropGuard();
  DropGuard(const DropGuard&) = delete;
  DropGuard& operator=(const DropGuard&) = delete;

  // Whether a navigation to `target` is the engine loading what was just dropped.
  bool blocks(const url::Url& target);

 private:
  static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);

  GObjectPtr<WebKitWebView> view_;
  std::vector<std::string> offered_;  // what the drag over the view carries
  std::vector<std::string> dropped_;  // what was dropped, until its navigation comes
  gint64 dropped_at_ = 0;
};

}  // namespace quillora::shell::gtk

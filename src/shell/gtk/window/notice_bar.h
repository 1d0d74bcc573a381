// A bar across the top of a window with a text and one button, drawn by GTK: it shows
// whether or not the window's web process is there. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

class NoticeBar {
 public:
  NoticeBar();
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(bar_.get()); }
  // Shows `text` with a button labelled `button`; a click calls `clicked`. Replaces what
  // it showed before.
  void show(const std::string& text, const std::string& button, std::function<void()> clicked);

 private:
  static void on_response(GtkInfoBar*, gint response, gpointer self);

  GObjectPtr<GtkInfoBar> bar_;
  GtkWidget* label_ = nullptr;   // bar_ holds it
  GtkWidget* button_ = nullptr;  // bar_ holds it
  std::function<void()> clicked_;
};

}  // namespace quillora::shell::gtk

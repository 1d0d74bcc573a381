// Find in page: a bar under the page with the search text, how many matches there are,
// buttons for the previous and next match and one to close it. Return and Shift+Return
// step through the matches, Escape closes it and gives the page the keyboard back.
// Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

// What the bar says of a search: "No matches", "1 match", "12 matches", or nothing
// before anything is typed.
std::string match_count_text(bool searched, unsigned count);

class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Hidden until opened; the caller packs it.
  GtkWidget* widget() const { return box_.get(); }
  bool is_open() const { return gtk_widget_get_visible(box_.get()); }

  // Shows the bar with the keyboard in its text, selected, and finds it again.
  void open();
  // Hides the bar, takes the highlights off the page and gives the page the keyboard.
  void close();
  // Selects the next (or previous) match, opening the bar first when it is closed.
  void step(bool forward);

 private:
  void search();
  static void on_changed(GtkEditable*, gpointer self);
  static gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static void on_counted(WebKitFindController*, guint count, gpointer self);
  static void on_failed(WebKitFindController*, gpointer self);
  static void on_previous(GtkButton*, gpointer self);
  static void on_next(GtkButton*, gpointer self);
  static void on_close(GtkButton*, gpointer self);

  WebKitWebView* view_;
  WebKitFindController* controller_;  // the view's
  GObjectPtr<GtkWidget> box_;
  GObjectPtr<GtkCssProvider> style_;
  GtkWidget* entry_ = nullptr;  // box_ holds these
  GtkWidget* count_ = nullptr;
  GtkWidget* previous_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* close_ = nullptr;
};

}  // namespace quillora::shell::gtk

// The strip above a window's page while its top-level document is not the window's own:
// another site's page (a sign-in at an identity provider), or a blank document another
// site made. It names whose document it is (the host of its origin), whether the
// connection is secure, and has a button back to the window's own site. Native, outside
// the page, so no page can draw or hide it. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/navigation/shown_document.h"

namespace quillora::shell::gtk {

enum class Connection { secure, not_secure };

class VisitStrip {
 public:
  // `back_label` names the button ("Back to Quillora"), which calls `back`.
  VisitStrip(std::string back_label, std::function<void()> back);
  ~VisitStrip();
  VisitStrip(const VisitStrip&) = delete;
  VisitStrip& operator=(const VisitStrip&) = delete;

  // Hidden until shown; the window packs it above its page.
  GtkWidget* widget() const { return box_.get(); }
  // Shows `site` (a host as the address parser serialises it: internationalised names in
  // their ASCII form, which cannot be mistaken for another) and the connection.
  void show(const std::string& site, Connection connection);
  void hide();
  bool shown() const;
  // Shown while `view`'s document is not the window's own; hidden at home.
  void follow(WebKitWebView* view, const ShownDocument& document);

 private:
  static void on_clicked(GtkButton*, gpointer self);

  GObjectPtr<GtkWidget> box_;
  GtkWidget* icon_ = nullptr;    // box_ holds it
  GtkWidget* host_ = nullptr;    // box_ holds it
  GtkWidget* status_ = nullptr;  // box_ holds it
  GtkWidget* button_ = nullptr;  // box_ holds it
  GObjectPtr<GtkCssProvider> style_;
  std::function<void()> back_;
};

}  // namespace quillora::shell::gtk

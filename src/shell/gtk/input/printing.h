// Printing a window's page: the print dialog, then printing until it has finished, after
// the window may have gone. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillora::shell::gtk {

// Opens the print dialog for `view`'s page over `window`; prints what the user chooses.
void print_page(GtkWindow* window, WebKitWebView* view);

}  // namespace quillora::shell::gtk

#include "shell/gtk/input/printing.h"

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

void on_print_finished(WebKitPrintOperation* operation, gpointer) {
  const GObjectPtr<WebKitPrintOperation> finished = adopt(operation);
}

}  // namespace

void print_page(GtkWindow* window, WebKitWebView* view) {
  // The dialog runs until the user prints or cancels; printing goes on after it, so the
  // operation lives until it has finished.
  GObjectPtr<WebKitPrintOperation> operation = adopt(webkit_print_operation_new(view));
  if (webkit_print_operation_run_dialog(operation.get(), window) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    return;
  connect_signal(operation.release(), "finished", on_print_finished, nullptr);
}

}  // namespace quillora::shell::gtk

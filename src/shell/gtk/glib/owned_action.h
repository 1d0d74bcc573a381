// A GAction whose handler goes with its owner. Whatever else keeps a reference to the
// action (a context-menu item, an action map) may still activate it afterwards; then
// nothing happens, rather than a call into an object that is gone. Main thread only.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

class OwnedAction {
 public:
  // `parameter` is the activation's parameter, of `parameter_type` (none without one).
  using Handler = std::function<void(GVariant* parameter)>;

  OwnedAction(const char* name, const GVariantType* parameter_type, Handler handler);
  ~OwnedAction();
  OwnedAction(const OwnedAction&) = delete;
  OwnedAction& operator=(const OwnedAction&) = delete;

  GAction* action() const { return G_ACTION(action_.get()); }

 private:
  static void on_activate(GSimpleAction*, GVariant* parameter, gpointer self);

  GObjectPtr<GSimpleAction> action_;
  Handler handler_;
};

}  // namespace quillora::shell::gtk

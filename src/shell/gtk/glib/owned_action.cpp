#include "shell/gtk/glib/owned_action.h"

#include <utility>

namespace quillora::shell::gtk {

OwnedAction::OwnedAction(const char* name, const GVariantType* parameter_type, Handler handler)
    : action_(adopt(g_simple_action_new(name, parameter_type))), handler_(std::move(handler)) {
  connect_signal(action_.get(), "activate", on_activate, this);
}

OwnedAction::~OwnedAction() {
  g_signal_handlers_disconnect_by_data(action_.get(), this);
}

void OwnedAction::on_activate(GSimpleAction*, GVariant* parameter, gpointer self) {
  static_cast<OwnedAction*>(self)->handler_(parameter);
}

}  // namespace quillora::shell::gtk

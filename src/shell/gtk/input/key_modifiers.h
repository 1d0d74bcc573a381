// The modifiers held with a key or the wheel that shortcuts look at: the ones GTK's own
// accelerators count, so Caps Lock or Num Lock never stop Ctrl+plus from zooming.
#pragma once

#include <gtk/gtk.h>

namespace quillora::shell::gtk {

inline GdkModifierType held_modifiers(guint state) {
  return GdkModifierType(state & gtk_accelerator_get_default_mod_mask());
}

}  // namespace quillora::shell::gtk

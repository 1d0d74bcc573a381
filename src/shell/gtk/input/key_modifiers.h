// The modifiers held with a key or the wheel that a shortcut's meaning depends on, for
// every shortcut a window has (browser keys, menu keys, zoom, the find bar): Control,
// Shift, Alt and Super. Caps Lock, Num Lock, AltGr and the mouse buttons never stop
// Ctrl+plus from zooming or Ctrl+Q from quitting. Hyper and Meta are left out too: no
// shortcut here names them (a menu's "Meta" is Super), and a keymap may put them on the
// same modifier as Super or Alt, so they come along with those.
#pragma once

#include <gdk/gdk.h>

namespace quillora::shell::gtk {

constexpr GdkModifierType shortcut_modifiers(guint state) {
  return GdkModifierType(state &
                         (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK));
}

}  // namespace quillora::shell::gtk

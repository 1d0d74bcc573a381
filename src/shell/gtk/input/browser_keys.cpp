#include "shell/gtk/input/browser_keys.h"

#include <gdk/gdkkeysyms.h>

#include "shell/gtk/input/key_modifiers.h"

namespace quillora::shell::gtk {

BrowserKey browser_key(guint keyval, GdkModifierType state) {
  const auto modifiers = shortcut_modifiers(state);
  const bool control = modifiers == GDK_CONTROL_MASK;
  const bool control_shift = modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const bool shift = modifiers == GDK_SHIFT_MASK;
  const bool alt = modifiers == GDK_MOD1_MASK;
  const bool plain = modifiers == 0;
  // Letters come as upper case while Shift is held (and with Caps Lock).
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_F5:
      if (plain) return BrowserKey::reload;
      if (shift || control) return BrowserKey::hard_reload;
      break;
    case GDK_KEY_r:
      if (control) return BrowserKey::reload;
      if (control_shift) return BrowserKey::hard_reload;
      break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      if (alt) return BrowserKey::back;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      if (alt) return BrowserKey::forward;
      break;
    case GDK_KEY_Back:
      if (plain) return BrowserKey::back;
      break;
    case GDK_KEY_Forward:
      if (plain) return BrowserKey::forward;
      break;
    case GDK_KEY_Reload:
    case GDK_KEY_Refresh:
      if (plain) return BrowserKey::reload;
      break;
    case GDK_KEY_f:
      if (control) return BrowserKey::find;
      break;
    case GDK_KEY_F3:
      if (plain) return BrowserKey::find_next;
      if (shift) return BrowserKey::find_previous;
      break;
    case GDK_KEY_g:
      if (control) return BrowserKey::find_next;
      if (control_shift) return BrowserKey::find_previous;
      break;
    case GDK_KEY_p:
      if (control) return BrowserKey::print;
      break;
    case GDK_KEY_w:
    case GDK_KEY_F4:
      if (control) return BrowserKey::close_window;
      break;
    case GDK_KEY_q:
      if (control) return BrowserKey::quit;
      break;
    default:
      break;
  }
  return BrowserKey::none;
}

BrowserKey browser_button(guint button) {
  if (button == 8) return BrowserKey::back;
  if (button == 9) return BrowserKey::forward;
  return BrowserKey::none;
}

}  // namespace quillora::shell::gtk

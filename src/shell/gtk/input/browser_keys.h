// The keys people bring from a browser, as actions of a window: which key does what, and
// whether the window takes it before its page may (a page keeps the others if it handles
// them itself).
#pragma once

#include <gdk/gdk.h>

namespace quillora::shell::gtk {

enum class BrowserKey {
  none,
  reload,         // F5, Ctrl+R
  hard_reload,    // Shift+F5, Ctrl+Shift+R, Ctrl+F5: past the cache
  back,           // Alt+Left
  forward,        // Alt+Right
  find,           // Ctrl+F
  find_next,      // F3, Ctrl+G
  find_previous,  // Shift+F3, Ctrl+Shift+G
  print,          // Ctrl+P
  close_window,   // Ctrl+W, Ctrl+F4: as the title bar's close button
  quit,           // Ctrl+Q: as the menu's entry with that key
};

// What a key press means; `state` is the event's modifier state, of which only the
// shortcut modifiers (key_modifiers.h) count.
BrowserKey browser_key(guint keyval, GdkModifierType state);

// Keys the window acts on before the page sees them. No page may keep Ctrl+W and Ctrl+Q,
// as in browsers. Back and forward go first too: the engine scrolls the page on Alt with an
// arrow and counts that as the page's handling, so after the page they would never act.
// Workaround: WebKitGTK 2.50 takes Alt+Left/Right for scrolling; no upstream report found.
// Remove when the engine lets Alt with an arrow go (then they can follow the page).
constexpr bool taken_before_page(BrowserKey key) {
  return key == BrowserKey::close_window || key == BrowserKey::quit || key == BrowserKey::back ||
         key == BrowserKey::forward;
}

// A mouse's back (8) and forward (9) buttons.
BrowserKey browser_button(guint button);

}  // namespace quillora::shell::gtk

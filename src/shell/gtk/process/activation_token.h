// The user's activation handed over by whoever started the program. On Wayland a launcher
// passes it in $XDG_ACTIVATION_TOKEN; GTK 3 reads only $DESKTOP_STARTUP_ID, which it uses
// as the xdg-activation token when a window is presented, and which a second start passes
// on to the running instance. Main thread, before GTK opens the display.
// Workaround: GTK 3.24.38 ignores $XDG_ACTIVATION_TOKEN; no GTK report found (noted in
// https://github.com/flatpak/xdg-desktop-portal/issues/1329). Remove when GTK reads it.
#pragma once

namespace quillora::shell::gtk {

// Moves $XDG_ACTIVATION_TOKEN to $DESKTOP_STARTUP_ID unless a launcher set that too, and
// unsets it either way: a token is good for one activation, and programs started from
// here must not reuse it.
void adopt_activation_token();

}  // namespace quillora::shell::gtk

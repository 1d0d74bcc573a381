#include "shell/gtk/window/display_choice.h"

#include <gdk/gdk.h>
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <wayland-client.h>

#include <cstdlib>
#include <string_view>

#include "shell/gtk/glib/glib_handles.h"

// Xlib defines a Status macro; it comes last.
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace quillora::shell::gtk {
namespace {

constexpr std::string_view layer_shell_interface = "zwlr_layer_shell_v1";

void on_global(void* found, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (interface == layer_shell_interface) *static_cast<bool*>(found) = true;
}
void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registry_listener{.global = on_global,
                                                 .global_remove = on_global_remove};

// Whether $WAYLAND_DISPLAY names a compositor. Unset, libwayland would still try
// "wayland-0": not a session the user chose.
bool wayland_display_named() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0';
}

}  // namespace

bool wayland_offers_layer_shell() {
  if (!wayland_display_named()) return false;
  const GPtr<wl_display, wl_display_disconnect> display(wl_display_connect(nullptr));
  if (!display) return false;
  const GPtr<wl_registry, wl_registry_destroy> registry(wl_display_get_registry(display.get()));
  bool found = false;
  wl_registry_add_listener(registry.get(), &registry_listener, &found);
  if (wl_display_roundtrip(display.get()) < 0) return false;
  return found;
}

const char* gdk_backend_order(bool layer_shell) {
  return layer_shell ? "wayland,x11,*" : "x11,*";
}

void allow_fitting_gdk_backends() {
  gdk_set_allowed_backends(gdk_backend_order(wayland_offers_layer_shell()));
}

DisplayKind current_display_kind() {
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    return gtk_layer_is_supported() ? DisplayKind::wayland_layer_shell : DisplayKind::wayland;
  }
  return wayland_display_named() ? DisplayKind::x11_on_wayland : DisplayKind::x11;
}

std::optional<std::string> overlay_placement_limits(DisplayKind display) {
  switch (display) {
    case DisplayKind::wayland_layer_shell:
      return std::nullopt;
    case DisplayKind::wayland:
      return "the overlay cannot float here: this Wayland compositor offers no layer shell, so "
             "the overlay behaves like an ordinary window";
    case DisplayKind::x11_on_wayland:
      return "the overlay runs through XWayland: whether it stays above other windows and on "
             "every workspace is up to the compositor";
    case DisplayKind::x11:
      break;
  }
  return "whether the overlay is shown beside full-screen windows is the window manager's "
         "choice: X11 has no hint for it";
}

}  // namespace quillora::shell::gtk

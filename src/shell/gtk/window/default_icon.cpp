#include "shell/gtk/window/default_icon.h"

#include <gtk/gtk.h>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

void set_default_window_icon(const Image& image) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return;
  // The pixbuf takes a reference of its own to the bytes.
  GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  GObjectPtr<GdkPixbuf> icon = adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4));
  if (icon) gtk_window_set_default_icon(icon.get());
}

}  // namespace quillora::shell::gtk

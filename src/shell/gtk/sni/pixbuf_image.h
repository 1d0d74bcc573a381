// The tray's plain RGBA images as GdkPixbufs and back, for drawing and scaling them.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/tray.h"

namespace quillora::shell::gtk {

// A pixbuf over `image`'s own pixels, no copy: it must not outlive `image`.
GObjectPtr<GdkPixbuf> pixbuf_over(const Image& image);

// The pixbuf's pixels as an image (RGBA, with an alpha channel).
Image image_of(GdkPixbuf* pixbuf);

}  // namespace quillora::shell::gtk

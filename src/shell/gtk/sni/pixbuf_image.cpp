#include "shell/gtk/sni/pixbuf_image.h"

#include <cstddef>

namespace quillora::shell::gtk {

GObjectPtr<GdkPixbuf> pixbuf_over(const Image& image) {
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
      image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4, nullptr, nullptr));
}

Image image_of(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  Image result{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  result.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int row = 0; row < height; ++row) {
    const guint8* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    result.rgba.insert(result.rgba.end(), line, line + static_cast<std::ptrdiff_t>(width) * 4);
  }
  return result;
}

}  // namespace quillora::shell::gtk

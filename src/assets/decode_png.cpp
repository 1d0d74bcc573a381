// Build-time tool: decodes a PNG into raw RGBA rows (8 bits a channel, rows top to
// bottom, no padding) so the program carries the pixels and never decodes at run time.
// Usage: decode_png <input.png> <output.rgba> <width> <height>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/gtk/glib/glib_handles.h"

namespace {

using quillora::shell::gtk::describe;
using quillora::shell::gtk::GErrorPtr;
using quillora::shell::gtk::GObjectPtr;

int fail(const std::string& message) {
  std::fprintf(stderr, "decode_png: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return fail("usage: decode_png <input.png> <output.rgba> <width> <height>");
  const int want_width = std::atoi(argv[3]);
  const int want_height = std::atoi(argv[4]);

  GError* raw_error = nullptr;
  const GObjectPtr<GdkPixbuf> owned(gdk_pixbuf_new_from_file(argv[1], &raw_error));
  const GErrorPtr error(raw_error);
  if (owned == nullptr) return fail(std::string(argv[1]) + ": " + describe(error.get()));
  GdkPixbuf* pixbuf = owned.get();
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  if (width != want_width || height != want_height || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      (channels != 3 && channels != 4)) {
    return fail(std::string(argv[1]) + ": expected an 8-bit " + argv[3] + "x" + argv[4] + " image");
  }

  // gdk-pixbuf stores straight (not premultiplied) alpha, which is what RGBA consumers expect.
  std::vector<unsigned char> rgba;
  rgba.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const guchar* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guchar* pixel = row + static_cast<std::size_t>(x) * channels;
      rgba.insert(rgba.end(), {pixel[0], pixel[1], pixel[2], alpha ? pixel[3] : guchar{255}});
    }
  }

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return fail(std::string("cannot write ") + argv[2]);
  const bool written = std::fwrite(rgba.data(), 1, rgba.size(), out) == rgba.size();
  if (std::fclose(out) != 0 || !written) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}

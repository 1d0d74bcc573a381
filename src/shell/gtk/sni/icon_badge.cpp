#include "shell/gtk/sni/icon_badge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <cairo.h>
#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/sni/pixbuf_image.h"

namespace quillora::shell::gtk {
namespace {

using SurfacePtr = GPtr<cairo_surface_t, cairo_surface_destroy>;
using CairoPtr = GPtr<cairo_t, cairo_destroy>;

// The disc's share of the icon's shorter side: at 16 pixels a 10-pixel disc, the
// smallest that still holds a legible digit.
constexpr double disc_share = 0.62;
constexpr double ink = 0.12;  // the ring and the digit: near black, not pure black

void draw_disc(cairo_t* cr, double centre_x, double centre_y, double radius, double ring) {
  cairo_arc(cr, centre_x, centre_y, radius - ring / 2, 0, 2 * G_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, ring);
  cairo_set_source_rgb(cr, ink, ink, ink);
  cairo_stroke(cr);
}

// Sizes the text by its ink, not the font's em, and centres the ink, not the logical box:
// a digit then fills the disc the same way whatever the font's proportions.
void draw_text(cairo_t* cr, std::string_view text, double centre_x, double centre_y,
               double ink_height, double widest) {
  GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr));
  GPtr<PangoFontDescription, pango_font_description_free> font(
      pango_font_description_from_string("Sans Bold"));
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  PangoRectangle ink_box;
  double size = ink_height;
  for (int pass = 0; pass < 2; ++pass) {
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_get_pixel_extents(layout.get(), &ink_box, nullptr);
    if (ink_box.height <= 0 || ink_box.width <= 0) return;  // no glyph to draw
    size *= std::min(ink_height / ink_box.height, widest / ink_box.width);
  }
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_get_pixel_extents(layout.get(), &ink_box, nullptr);
  cairo_move_to(cr, centre_x - ink_box.x - ink_box.width / 2.0,
                centre_y - ink_box.y - ink_box.height / 2.0);
  cairo_set_source_rgb(cr, ink, ink, ink);
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace

Image with_badge(const Image& icon, std::string_view badge) {
  if (badge.empty() || icon.width == 0 || icon.height == 0) return icon;
  const auto width = static_cast<int>(icon.width);
  const auto height = static_cast<int>(icon.height);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  CairoPtr cr(cairo_create(surface.get()));
  const GObjectPtr<GdkPixbuf> original = pixbuf_over(icon);
  gdk_cairo_set_source_pixbuf(cr.get(), original.get(), 0, 0);
  cairo_paint(cr.get());

  const double side = std::min(width, height);
  const double diameter = std::round(side * disc_share);
  const double radius = diameter / 2;
  const double ring = std::max(1.0, std::round(diameter / 12));
  const double centre_x = width - radius;
  const double centre_y = height - radius;
  draw_disc(cr.get(), centre_x, centre_y, radius, ring);
  const double inside = diameter - 2 * ring;
  draw_text(cr.get(), badge, centre_x, centre_y, inside * 0.75, inside * 0.8);

  cairo_surface_flush(surface.get());
  const GObjectPtr<GdkPixbuf> drawn(
      gdk_pixbuf_get_from_surface(surface.get(), 0, 0, width, height));
  return image_of(drawn.get());
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/sni/icon_pixmaps.h"

#include <algorithm>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gtk/glib/glib_handles.h"
#include "shell/gtk/sni/icon_badge.h"
#include "shell/gtk/sni/pixbuf_image.h"
#include "shell/gtk/sni/tray_format.h"

namespace quillora::shell::gtk {
namespace {

constexpr int smaller_sides[] = {22, 16};

Result<IconPixmap> to_pixmap(const Image& image) {
  auto argb = argb32_network_order(image);
  if (!argb) return std::unexpected(argb.error());
  return IconPixmap{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::move(*argb)};
}

// Scales so that the longer side becomes `side`, keeping the aspect ratio.
Image scaled(const Image& image, int side) {
  const GObjectPtr<GdkPixbuf> source = pixbuf_over(image);
  const auto longer = std::max(image.width, image.height);
  const int width = std::max(1, static_cast<int>(image.width * side / longer));
  const int height = std::max(1, static_cast<int>(image.height * side / longer));
  const GObjectPtr<GdkPixbuf> small(
      gdk_pixbuf_scale_simple(source.get(), width, height, GDK_INTERP_HYPER));
  return image_of(small.get());
}

}  // namespace

Result<std::vector<IconPixmap>> icon_pixmaps(const std::optional<Image>& icon,
                                             std::string_view badge) {
  std::vector<IconPixmap> pixmaps;
  if (!icon) return pixmaps;
  // GdkPixbuf sizes are ints; a tray icon is never near that large.
  if (icon->width > 4096 || icon->height > 4096) return fail("the tray icon is too large");
  auto original = to_pixmap(with_badge(*icon, badge));
  if (!original) return std::unexpected(original.error());
  pixmaps.push_back(std::move(*original));

  const auto longer = static_cast<int>(std::max(icon->width, icon->height));
  for (const int side : smaller_sides) {
    if (side >= longer) continue;
    auto small = to_pixmap(with_badge(scaled(*icon, side), badge));
    if (!small) return std::unexpected(small.error());
    pixmaps.push_back(std::move(*small));
  }
  return pixmaps;
}

GVariant* pixmaps_variant(const std::vector<IconPixmap>& pixmaps) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& pixmap : pixmaps) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(),
                                                pixmap.argb.size(), sizeof(std::uint8_t));
    g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
  }
  return g_variant_builder_end(&builder);
}

}  // namespace quillora::shell::gtk

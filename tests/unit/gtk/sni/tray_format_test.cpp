#include "shell/gtk/sni/tray_format.h"

#include <gtest/gtest.h>

namespace quillora::shell::gtk {
namespace {

TEST(Argb32NetworkOrder, MovesAlphaInFrontOfEachPixel) {
  const Image image{
      .width = 2, .height = 1, .rgba = {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xdd}};
  const auto argb = argb32_network_order(image);
  ASSERT_TRUE(argb.has_value()) << argb.error().message;
  EXPECT_EQ(*argb, (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xdd, 0xaa, 0xbb, 0xcc}));
}

TEST(Argb32NetworkOrder, RefusesPixelDataThatDoesNotMatchTheSize) {
  const Image cases[] = {
      {.width = 2, .height = 2, .rgba = std::vector<std::uint8_t>(12)},
      {.width = 1, .height = 1, .rgba = std::vector<std::uint8_t>(5)},
      {.width = 0, .height = 0, .rgba = {}},
      // width * height * 4 wraps in 32 bits
      {.width = 0x10000, .height = 0x4000, .rgba = {}},
  };
  for (const Image& image : cases) {
    EXPECT_FALSE(argb32_network_order(image).has_value()) << image.width << "x" << image.height;
  }
}

TEST(DbusmenuShortcut, NamesTheModifiersInTheirOrderThenTheKey) {
  using enum Modifier;
  const struct {
    Accelerator accelerator;
    std::vector<std::string> shortcut;
  } cases[] = {
      {{{control}, "E"}, {"Control", "E"}},
      {{{shift, control}, "Z"}, {"Shift", "Control", "Z"}},
      {{{alt, super}, "F4"}, {"Alt", "Super", "F4"}},
      {{{}, "Escape"}, {"Escape"}},
  };
  for (const auto& [accelerator, shortcut] : cases)
    EXPECT_EQ(dbusmenu_shortcut(accelerator), shortcut) << accelerator.key;
}

TEST(EscapeMnemonics, DoublesEveryUnderscoreAndNothingElse) {
  const struct {
    std::string_view text, escaped;
  } cases[] = {
      {"Deep work", "Deep work"},
      {"snake_case", "snake__case"},
      {"__init__", "____init____"},
      {"_", "__"},
      {"", ""},
      {"Écrire_le ▸ rapport", "Écrire__le ▸ rapport"},
  };
  for (const auto& [text, escaped] : cases)
    EXPECT_EQ(escape_mnemonics(text), escaped) << text;
}

TEST(EscapeMarkup, TurnsMarkupCharactersIntoEntities) {
  const struct {
    std::string_view text, escaped;
  } cases[] = {
      {"Deep work", "Deep work"},
      {"Email & <inbox>", "Email &amp; &lt;inbox&gt;"},
      {"&amp;", "&amp;amp;"},
      {"▸ \"quoted\" 'text'", "▸ \"quoted\" 'text'"},
  };
  for (const auto& [text, escaped] : cases)
    EXPECT_EQ(escape_markup(text), escaped) << text;
}

TEST(SplitTooltip, FirstLineIsTheTitleAndTheRestTheDescription) {
  const struct {
    std::string_view text;
    TooltipText tooltip;
  } cases[] = {
      {"Quillora — no focus areas set yet", {"Quillora — no focus areas set yet", ""}},
      {"My focus right now\n▸ Deep work", {"My focus right now", "▸ Deep work"}},
      {"My focus right now\n   Deep work\n▸ Email\n   Exercise",
       {"My focus right now", "   Deep work\n▸ Email\n   Exercise"}},
      {"", {"", ""}},
      {"Title\n", {"Title", ""}},
      {"\nonly description", {"", "only description"}},
  };
  for (const auto& [text, tooltip] : cases)
    EXPECT_EQ(split_tooltip(text), tooltip) << text;
}

}  // namespace
}  // namespace quillora::shell::gtk

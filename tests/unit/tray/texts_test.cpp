#include "tray/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/unicode.h"

namespace quillora::tray {
namespace {

focus::Focus areas(std::vector<std::string> names, std::uint64_t current) {
  focus::Focus focus;
  for (auto& name : names)
    focus.areas.push_back(focus::Area{std::move(name)});
  focus.current = current;
  return focus;
}

std::optional<std::string> title_of(const std::string& name) {
  return title_for(areas({name}, 0));
}

// 23 Greek letters, 43 bytes (one of them is a space).
const std::string greek =
    "\xCE\x91\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1\xCF\x8A\xCE\xBA\xCF\x8C \xCE\xB5\xCF\x81\xCE\xB3"
    "\xCE\xB1\xCF\x83\xCF\x84\xCE\xAE\xCF\x81\xCE\xB9\xCE\xBF\xCE\xBD\xCE\xB1";

TEST(TitleFor, ShortensLongNamesAsTheWorkedExamplesShow) {
  struct TitleCase {
    std::string name;
    std::string title;
  };
  const TitleCase cases[] = {
      {"Deep work", "Deep work"},
      {"Exactly twenty-four char", "Exactly twenty-four char"},
      {"Exactly twenty-five chars", "Exactly twenty-five\u2026"},
      {"Write the quarterly planning memo", "Write the quarterly\u2026"},
      {"Supercalifragilisticexpialidocious", "Supercalifragilisticexpi\u2026"},
      {"Go to the supercalifragilistic store", "Go to the supercalifragi\u2026"},
      {"Twelve chars abcdefghijklmnop", "Twelve chars\u2026"},
      {"Eleven char abcdefghijklmnopq", "Eleven char abcdefghijkl\u2026"},
      {"Call mom          pleasethenrestnow", "Call mom\u2026"},
      {"Tabs\tonly\tbetween\twords\there", "Tabs\tonly\tbetween\twords\u2026"},
      {"\xC3\x89"
       "crire le rapport trimestriel complet",
       "\xC3\x89"
       "crire le rapport\u2026"},
      {greek, greek},
      // 25 code points ending in the ellipsis itself: shortened all the same, and the result
      // happens to be the name (found by fuzzing, where it first looked like no shortening).
      {"Elevenchars mo-Rmre-word\u2026", "Elevenchars mo-Rmre-word\u2026"},
      {"Supercalifragilisticexp\u2026!", "Supercalifragilisticexp\u2026\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(title_of(c.name), c.title) << c.name;
  }
}

TEST(TitleFor, KeepsShortNamesUntouchedAndTrimsOnlyTheEndOfACut) {
  struct TitleCase {
    std::string label;
    std::string name;
    std::string title;
  };
  const TitleCase cases[] = {
      {"empty name is an empty title, not the fallback", "", ""},
      {"U+0000 is left out, not the rest after it", std::string("Deep\0 work", 10), "Deep work"},
      {"U+0000 does not count toward the limit", std::string(24, 'x') + std::string(1, '\0'),
       std::string(24, 'x')},
      {"short name keeps its spaces", "  padded  ", "  padded  "},
      {"24 characters with white space at both ends", " " + std::string(22, 'x') + "\t",
       " " + std::string(22, 'x') + "\t"},
      {"long name keeps leading white space", "   " + std::string(30, 'x'),
       "   " + std::string(21, 'x') + "\u2026"},
      {"no-break space is no word break but is trimmed",
       std::string(14, 'a') + "\xC2\xA0" + std::string(8, 'b') + "\xC2\xA0" + "cc",
       std::string(14, 'a') + "\xC2\xA0" + std::string(8, 'b') + "\u2026"},
      {"a space past the 24th character is never the break",
       "aaaaa " + std::string(20, 'b') + " cc", "aaaaa " + std::string(18, 'b') + "\u2026"},
      {"only the last space is tried", std::string(13, 'a') + " " + "bbbbbbb" + " " + "cccccccccc",
       std::string(13, 'a') + " bbbbbbb\u2026"},
      {"an earlier space is not tried when the last fails",
       std::string(12, 'a') + " bbbbbb" + std::string(5, ' ') + "x" + std::string(5, 'c'),
       std::string(12, 'a') + " bbbbbb\u2026"},
      {"24 two-byte characters are shown whole",
       [] {
         std::string s;
         for (int i = 0; i < 24; ++i)
           s += "\xC3\xA9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 24; ++i)
           s += "\xC3\xA9";
         return s;
       }()},
      {"25 three-byte characters are cut at 24",
       [] {
         std::string s;
         for (int i = 0; i < 25; ++i)
           s += "\xE2\x9C\x93";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 24; ++i)
           s += "\xE2\x9C\x93";
         return s + "\u2026";
       }()},
      {"a flag counts as two characters", std::string(23, 'f') + "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
       std::string(23, 'f') + "\xF0\x9F\x87\xAB\u2026"},
  };
  for (const auto& c : cases) {
    const auto title = title_of(c.name);
    EXPECT_EQ(title, c.title) << c.label;
    ASSERT_TRUE(title.has_value());
    EXPECT_LE(text::count_code_points(*title), 25u) << c.label;
  }
}

TEST(TitleFor, GivesNoTitleWithoutACurrentArea) {
  EXPECT_EQ(title_for(focus::Focus{}), std::nullopt);
  EXPECT_EQ(title_for(areas({"a", "b"}, 2)), std::nullopt);
  EXPECT_EQ(title_for(areas({"a", "b"}, std::numeric_limits<std::uint64_t>::max())), std::nullopt);
  EXPECT_EQ(title_for(areas({"a", "b"}, 1)), "b");
  EXPECT_EQ(fallback_title, "Set focus");
}

TEST(BadgeFor, CountsTheCurrentAreaFromOneAndIsEmptyWithoutOne) {
  EXPECT_EQ(badge_for(focus::Focus{}), "");
  EXPECT_EQ(badge_for(areas({"a", "b", "c"}, 0)), "1");
  EXPECT_EQ(badge_for(areas({"a", "b", "c", "d", "e"}, 4)), "5");
  EXPECT_EQ(badge_for(areas({"a", "b"}, 2)), "");
  EXPECT_EQ(badge_for(areas({"a"}, std::numeric_limits<std::uint64_t>::max())), "");
}

TEST(TooltipFor, ListsEveryAreaInFullAndMarksTheCurrentOne) {
  struct TooltipCase {
    std::string label;
    focus::Focus focus;
    std::string tooltip;
  };
  const std::string long_name = "A name far longer than any title would ever show in full";
  const TooltipCase cases[] = {
      {"no areas", focus::Focus{}, "Quillora \u2014 no focus areas set yet"},
      {"no areas, current past the end", areas({}, 3), "Quillora \u2014 no focus areas set yet"},
      {"the worked example", areas({"Deep work", "Email", "Exercise"}, 1),
       "My focus right now\n   Deep work\n\u25B8 Email\n   Exercise"},
      {"one area", areas({"Solo"}, 0), "My focus right now\n\u25B8 Solo"},
      {"current out of range: no marker", areas({"a", "b"}, 2), "My focus right now\n   a\n   b"},
      {"names in full and in stored order", areas({long_name, "", " z "}, 2),
       "My focus right now\n   " + long_name + "\n   \n\u25B8  z "},
      {"U+0000 is left out of every line", areas({std::string("a\0b", 3), std::string(1, '\0')}, 0),
       "My focus right now\n\u25B8 ab\n   "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tooltip_for(c.focus), c.tooltip) << c.label;
  }
  // The no-areas text is 33 characters in 35 bytes.
  EXPECT_EQ(tooltip_for(focus::Focus{}).size(), 35u);
}

}  // namespace
}  // namespace quillora::tray

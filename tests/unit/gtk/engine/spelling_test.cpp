// Which languages the text fields are checked in, as picked from the locale's names.
#include "shell/gtk/engine/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::shell::gtk {
namespace {

TEST(Spelling, TheLocalesLanguagesInOrderWithoutVariants) {
  const struct {
    std::vector<const char*> glib_names;
    std::vector<std::string> expected;
  } cases[] = {
      // LANG=en_US.UTF-8, as GLib spells it out.
      {{"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US", "en"}},
      // LANGUAGE=de_CH:fr with a modifier variant.
      {{"de_CH.UTF-8@euro", "de_CH", "de", "fr_FR", "fr", "C"}, {"de_CH", "de", "fr_FR", "fr"}},
      {{"C", "POSIX"}, {}},
      {{"en", "en", "", nullptr}, {"en"}},
  };
  for (const auto& [glib_names, expected] : cases)
    EXPECT_EQ(spelling_languages(glib_names), expected) << glib_names.front();
}

}  // namespace
}  // namespace quillora::shell::gtk

// The gesture of a navigation, kept from the engine's question until the hand-out.
#include "shell/gtk/navigation_gestures.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::shell::gtk {
namespace {

TEST(NavigationGestures, TheLatestNavigationToAnAddressCountsOnce) {
  NavigationGestures gestures;
  gestures.note("https://a.test/", true);
  gestures.note("https://b.test/", true);
  gestures.note("https://b.test/", false);  // a script navigated there again since
  EXPECT_FALSE(gestures.take("https://b.test/"));
  EXPECT_TRUE(gestures.take("https://a.test/"));
  EXPECT_FALSE(gestures.take("https://a.test/"));  // taken: a second hand-out has none
  EXPECT_FALSE(gestures.take("https://never.test/"));
}

TEST(NavigationGestures, KeepsTheNewestWithinItsCapacity) {
  NavigationGestures gestures;
  gestures.note("https://first.test/", true);
  gestures.note("https://kept.test/", true);
  gestures.note("https://kept.test/", true);  // noted again: not a second entry
  for (std::size_t i = 0; i + 2 < NavigationGestures::capacity; ++i)
    gestures.note("https://n" + std::to_string(i) + ".test/", false);
  gestures.note("https://last.test/", true);
  EXPECT_FALSE(gestures.take("https://first.test/"));
  EXPECT_TRUE(gestures.take("https://kept.test/"));
  EXPECT_TRUE(gestures.take("https://last.test/"));
}

}  // namespace
}  // namespace quillora::shell::gtk

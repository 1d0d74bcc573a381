// What the engine and the link script said of a navigation, kept by address until the
// moment that needs it.
#include "shell/gtk/link_clicks.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/gtk/recent_by_address.h"

namespace quillora::shell::gtk {
namespace {

TEST(RecentByAddress, TheLatestNoteForAnAddressCountsOnce) {
  RecentByAddress<bool> noted;
  noted.note("https://a.test/", true);
  noted.note("https://b.test/", true);
  noted.note("https://b.test/", false);  // a script navigated there again since
  EXPECT_EQ(noted.take("https://b.test/"), false);
  EXPECT_EQ(noted.take("https://a.test/"), true);
  EXPECT_EQ(noted.take("https://a.test/"), std::nullopt);  // taken: a second look finds none
  EXPECT_EQ(noted.take("https://never.test/"), std::nullopt);
}

TEST(RecentByAddress, KeepsTheNewestWithinItsCapacity) {
  RecentByAddress<int, 4> noted;
  noted.note("https://first.test/", 1);
  noted.note("https://kept.test/", 2);
  noted.note("https://kept.test/", 3);  // noted again: not a second entry
  noted.note("https://n1.test/", 4);
  noted.note("https://n2.test/", 5);
  noted.note("https://last.test/", 6);
  EXPECT_EQ(noted.take("https://first.test/"), std::nullopt);
  EXPECT_EQ(noted.take("https://kept.test/"), 3);
  EXPECT_EQ(noted.take("https://last.test/"), 6);
}

TEST(FollowedLinks, AClickCountsForTheNextNavigationToItsAddressWithinItsLifetime) {
  const auto start = FollowedLinks::Clock::time_point{} + std::chrono::hours(1);
  FollowedLinks links;
  links.clicked("https://top.test/", true, start);
  links.clicked("https://frame.test/", false, start);
  links.clicked("https://cancelled.test/", true, start);
  EXPECT_EQ(links.take("https://top.test/", start + std::chrono::milliseconds(30)), true);
  EXPECT_EQ(links.take("https://top.test/", start + std::chrono::milliseconds(40)), std::nullopt);
  EXPECT_EQ(links.take("https://frame.test/", start), false);
  // A click whose navigation the page cancelled says nothing about a later one.
  EXPECT_EQ(links.take("https://cancelled.test/",
                       start + FollowedLinks::lifetime + std::chrono::milliseconds(1)),
            std::nullopt);
}

}  // namespace
}  // namespace quillora::shell::gtk

// What the link script said of a click, kept by address until the navigation it starts.
#include "shell/gtk/navigation/link_clicks.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::shell::gtk {
namespace {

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

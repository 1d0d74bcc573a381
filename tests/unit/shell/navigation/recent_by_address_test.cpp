// What the engine said of a navigation, kept by address until the moment that needs it.
#include "shell/navigation/recent_by_address.h"

#include <gtest/gtest.h>

#include "support/test_digest.h"

namespace quillora::shell {
namespace {

TEST(RecentByAddress, TheLatestNoteForAnAddressCountsOnce) {
  RecentByAddress<bool> noted{testing::test_digest};
  noted.note("https://a.test/", true);
  noted.note("https://b.test/", true);
  noted.note("https://b.test/", false);  // a script navigated there again since
  EXPECT_EQ(noted.take("https://b.test/"), false);
  EXPECT_EQ(noted.take("https://a.test/"), true);
  EXPECT_EQ(noted.take("https://a.test/"), std::nullopt);  // taken: a second look finds none
  EXPECT_EQ(noted.take("https://never.test/"), std::nullopt);
}

TEST(RecentByAddress, KeepsTheNewestWithinItsCapacity) {
  RecentByAddress<int, 4> noted{testing::test_digest};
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

}  // namespace
}  // namespace quillora::shell

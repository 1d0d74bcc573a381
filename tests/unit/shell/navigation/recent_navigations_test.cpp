// The one record of a view's recent navigations: what downloads match by address, and the
// verdict a navigation action was given, kept for the response or failure that settles it.
#include "shell/navigation/recent_navigations.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_digest.h"

namespace quillora::shell {
namespace {

constexpr ActionVerdict link_leaves{.kind = NavigationKind::link,
                                    .where = NavigationVerdict::leave};
constexpr ActionVerdict script_home{.kind = NavigationKind::script,
                                    .where = NavigationVerdict::home};

TEST(RecentNavigations, MatchesTheNewestRequestForAnAddressOnce) {
  RecentNavigations requests{testing::test_digest};
  requests.navigated("https://a/x", true, std::nullopt);
  requests.navigated("https://a/y", false, std::nullopt);
  requests.responded("https://a/y", /*main_frame=*/false);
  requests.navigated("https://a/x", false, std::nullopt);  // the newer one counts

  const RequestFacts x = requests.take("https://a/x");
  EXPECT_FALSE(x.user_gesture);
  EXPECT_FALSE(x.from_frame);
  EXPECT_TRUE(requests.take("https://a/x").user_gesture);  // then the older one
  EXPECT_TRUE(requests.take("https://a/y").from_frame);
  // Used up, or never seen: no gesture, top level.
  const RequestFacts unknown = requests.take("https://a/y");
  EXPECT_FALSE(unknown.user_gesture || unknown.from_frame);

  // A response with no navigation seen for it still marks a frame's.
  requests.responded("https://a/z", false);
  EXPECT_TRUE(requests.take("https://a/z").from_frame);
}

TEST(RecentNavigations, ForgetsTheOldestBeyondItsCapacity) {
  RecentNavigations requests{testing::test_digest};
  requests.navigated("https://a/first", true, link_leaves);
  for (std::size_t i = 1; i < RecentNavigations::capacity; ++i)
    requests.navigated("https://a/" + std::to_string(i), false, std::nullopt);
  requests.navigated("https://a/last", true, std::nullopt);
  EXPECT_EQ(requests.verdict("https://a/first"), std::nullopt);
  EXPECT_FALSE(requests.take("https://a/first").user_gesture);
  EXPECT_TRUE(requests.take("https://a/last").user_gesture);
}

// The main frame's response settles its action's verdict once; a frame's response leaves
// it for the main frame's. The download that follows still finds its facts.
TEST(RecentNavigations, TheMainFramesResponseTakesTheVerdictTheDownloadKeepsTheFacts) {
  RecentNavigations recent{testing::test_digest};
  recent.navigated("https://a/x", true, link_leaves);
  EXPECT_EQ(recent.responded("https://a/x", /*main_frame=*/false), std::nullopt);
  const auto settled = recent.responded("https://a/x", /*main_frame=*/true);
  ASSERT_TRUE(settled);
  EXPECT_EQ(settled->verdict.where, NavigationVerdict::leave);
  EXPECT_EQ(settled->verdict.kind, NavigationKind::link);
  EXPECT_TRUE(settled->user_gesture);
  EXPECT_EQ(recent.responded("https://a/x", true), std::nullopt);  // settled already
  EXPECT_EQ(recent.take_verdict("https://a/x"), std::nullopt);

  const RequestFacts download = recent.take("https://a/x");
  EXPECT_TRUE(download.user_gesture);
  EXPECT_FALSE(download.from_frame);
}

// Only the address's latest verdict counts; an action that was not let load (handed out,
// refused) notes its gesture for downloads and leaves the verdict of one that was.
TEST(RecentNavigations, TheLatestVerdictForAnAddressCounts) {
  RecentNavigations recent{testing::test_digest};
  recent.navigated("https://a/x", true, link_leaves);
  recent.navigated("https://a/x", false, script_home);  // a script went there again since
  recent.navigated("https://a/x", true, std::nullopt);  // handed out: no verdict of its own
  const auto noted = recent.verdict("https://a/x");
  ASSERT_TRUE(noted);
  EXPECT_EQ(noted->verdict.where, NavigationVerdict::home);
  EXPECT_FALSE(noted->user_gesture);
  // Looking leaves it; a failure takes it.
  EXPECT_EQ(recent.take_verdict("https://a/x")->verdict.kind, NavigationKind::script);
  EXPECT_EQ(recent.take_verdict("https://a/x"), std::nullopt);
  EXPECT_EQ(recent.verdict("https://never/"), std::nullopt);
}

}  // namespace
}  // namespace quillora::shell

// A sliding limit on how often a page may reach the desktop.
#include "shell/permissions/rate_limit.h"

#include <gtest/gtest.h>

namespace quillora::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RateLimit, AdmitsTenAMinuteAndFreesPlacesAsTheyAge) {
  RateLimit limit(10, seconds(60));
  const auto start = RateLimit::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(limit.admit(start + seconds(i))) << i;
  // Refused ones do not count against later ones.
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(limit.admit(start + seconds(30 + i))) << i;
  EXPECT_FALSE(limit.admit(start + seconds(60) - milliseconds(1)));
  EXPECT_TRUE(limit.admit(start + seconds(60)));  // the first one has aged out
  EXPECT_FALSE(limit.admit(start + seconds(60)));
  EXPECT_TRUE(limit.admit(start + seconds(61)));
}

TEST(RateLimit, OneASecond) {
  RateLimit limit(1, seconds(1));
  const auto start = RateLimit::Clock::time_point{};
  EXPECT_TRUE(limit.admit(start));
  EXPECT_FALSE(limit.admit(start + milliseconds(999)));
  EXPECT_TRUE(limit.admit(start + milliseconds(1000)));
}

}  // namespace
}  // namespace quillora::shell

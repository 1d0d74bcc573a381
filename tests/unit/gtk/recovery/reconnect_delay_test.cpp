#include "shell/gtk/recovery/reconnect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace quillora::shell::gtk {
namespace {

using std::chrono::milliseconds;

TEST(RetryDelay, StartsAtTheFirstDelayAndDoublesUpToTheLongest) {
  struct Case {
    unsigned attempt;
    milliseconds delay;
  };
  const Case cases[] = {
      {0, milliseconds(2000)},   {1, milliseconds(4000)},   {2, milliseconds(8000)},
      {6, milliseconds(128000)}, {7, milliseconds(180000)}, {8, milliseconds(180000)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(retry_delay(milliseconds(2000), c.attempt).count(), c.delay.count()) << c.attempt;
  EXPECT_EQ(longest_retry_delay, milliseconds(180000));
}

// A cap that is no power-of-two multiple of the first delay is reached exactly, and a
// first delay above the cap is cut to it.
TEST(RetryDelay, TheCapIsExact) {
  EXPECT_EQ(retry_delay(milliseconds(3000), 1, milliseconds(10000)), milliseconds(6000));
  EXPECT_EQ(retry_delay(milliseconds(3000), 2, milliseconds(10000)), milliseconds(10000));
  EXPECT_EQ(retry_delay(milliseconds(3000), 3, milliseconds(10000)), milliseconds(10000));
  EXPECT_EQ(retry_delay(milliseconds(20000), 0, milliseconds(10000)), milliseconds(10000));
}

// A window that has failed for days has counted many attempts: shifting or multiplying
// by 2^attempt would overflow long before.
TEST(RetryDelay, DoublingNeverOverflowsAndZeroStaysZero) {
  const auto most = milliseconds::max();
  EXPECT_EQ(retry_delay(most / 2 + milliseconds(1), 1, most), most);
  EXPECT_EQ(retry_delay(most / 2, 1, most), most / 2 * 2);
  EXPECT_EQ(retry_delay(milliseconds(0), 1000000000u), milliseconds(0));
}

TEST(RetryDelay, LargeAttemptNumbersStayAtTheLongest) {
  for (const unsigned attempt : {31U, 32U, 63U, 64U, 1000U, std::numeric_limits<unsigned>::max()})
    EXPECT_EQ(retry_delay(milliseconds(2000), attempt), longest_retry_delay) << attempt;

  const milliseconds century = std::chrono::hours(24 * 365 * 100);
  EXPECT_EQ(retry_delay(milliseconds(1), 40, century), milliseconds(1LL << 40));
  EXPECT_EQ(retry_delay(milliseconds(1), 200, century), century);
}

}  // namespace
}  // namespace quillora::shell::gtk

#include "text/ascii.h"

#include <gtest/gtest.h>

namespace quillora::text {
namespace {

// Only A-Z fold: the neighbours of the letter ranges and the bytes of UTF-8 text stay.
TEST(AsciiLowercase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lowercase("CmdOrCtrl+Shift+À-Z@[`{"), "cmdorctrl+shift+À-z@[`{");
  EXPECT_EQ(ascii_lowercase(""), "");
}

}  // namespace
}  // namespace quillora::text

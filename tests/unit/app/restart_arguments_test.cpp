// What a restart's start reads from its command line.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/restart.h"

namespace quillora {
namespace {

std::optional<RestoredWindows> read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "quillora-desktop");
  return restored_windows_argument(static_cast<int>(arguments.size()), arguments.data());
}

TEST(RestartArguments, TheWindowsShownAndTheOverlaysSetting) {
  EXPECT_EQ(read({}), std::nullopt) << "an ordinary start";
  EXPECT_EQ(read({"--action=open"}), std::nullopt);
  EXPECT_EQ(read({"--shown=main,focus", "--overlay-on-top=no"}),
            (RestoredWindows{{"main", "focus"}, false}));
  EXPECT_EQ(read({"--shown="}), (RestoredWindows{{}, true}));
  // Labels it does not know are left out; the last of each option counts.
  EXPECT_EQ(read({"--shown=main,../etc,,setup", "--shown=focus,elsewhere"}),
            (RestoredWindows{{"focus"}, true}));
  EXPECT_EQ(read({"--overlay-on-top=no", "--overlay-on-top=yes"}), (RestoredWindows{{}, true}));
}

}  // namespace
}  // namespace quillora

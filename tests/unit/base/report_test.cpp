#include "base/report.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillora {
namespace {

TEST(Report, OneLineAfterTheProgramsName) {
  testing::internal::CaptureStderr();
  report("quillora-desktop", "not saved: the focus areas");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quillora-desktop: not saved: the focus areas\n");
}

// A page that keeps asking, or a disk that keeps failing, writes one line per cause; the
// cause, not the line, decides, so a line that names the page does not multiply it.
TEST(ReportOnce, EachCauseOnceFromEveryThread) {
  std::vector<std::string> lines;
  ReportOnce once([&lines](const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(once("steam", "not opening steam: addresses"));
  EXPECT_FALSE(once("steam", "not opening steam: addresses (again)"));
  EXPECT_TRUE(once("file", "not opening file: addresses"));
  EXPECT_TRUE(once("a line that is its own cause"));
  EXPECT_FALSE(once("a line that is its own cause"));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"not opening steam: addresses", "not opening file: addresses",
                                      "a line that is its own cause"}));

  int written = 0;
  ReportOnce shared([&written](const std::string&) { ++written; });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&shared] {
      for (int j = 0; j < 100; ++j)
        shared("the disk is full", "could not be saved");
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(written, 1);

  testing::internal::CaptureStderr();
  ReportOnce to_log(std::string("quillora-desktop"));
  to_log("camera", "refused a page's request for camera");
  to_log("camera", "refused a page's request for camera");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quillora-desktop: refused a page's request for camera\n");
}

}  // namespace
}  // namespace quillora

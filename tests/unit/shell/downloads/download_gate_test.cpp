#include "shell/downloads/download_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::shell {
namespace {

constexpr const char* app = "https://app.quillora.test/today";

// Any false match lets another site, or a script's address, write into the user's folder.
TEST(OfOwnOrigin, OnlyTheAppsOwnWebAddressesAndBlobs) {
  struct Case {
    const char* download;
    bool own;
  };
  const Case cases[] = {
      {"https://app.quillora.test/export/report.pdf", true},
      {"https://APP.quillora.test:443/x", true},
      {"blob:https://app.quillora.test/6f1c-4a", true},
      {"http://app.quillora.test/report.pdf", false},
      {"https://app.quillora.test:8443/report.pdf", false},
      {"https://files.quillora.test/report.pdf", false},
      {"https://app.quillora.test.evil.example/report.pdf", false},
      {"blob:https://evil.example/6f1c-4a", false},
      {"blob:null/6f1c-4a", false},
      {"data:application/pdf;base64,AAAA", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"not a url", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(of_own_origin(c.download, app), c.own) << c.download;
  EXPECT_FALSE(of_own_origin("https://app.quillora.test/x", "quillora://localhost/index.html"));
}

TEST(GestureAllowance, OneWithoutAGestureUntilTheUserActsAgain) {
  GestureAllowance allowance;
  EXPECT_TRUE(allowance.admit(false));  // a page's first
  EXPECT_FALSE(allowance.admit(false));
  EXPECT_FALSE(allowance.admit(false));
  EXPECT_TRUE(allowance.admit(true));  // a gesture always, and it gives nothing back
  EXPECT_FALSE(allowance.admit(false));
  allowance.user_input();
  allowance.user_input();  // clicks do not add up
  EXPECT_TRUE(allowance.admit(false));
  EXPECT_FALSE(allowance.admit(false));
}

TEST(RefuseDownload, ChecksOriginFrameCountThenGesture) {
  struct Case {
    const char* what;
    const char* uri;
    RequestFacts facts;
    std::size_t running;
    std::optional<DownloadRefusal> refusal;
    bool allowance_left;
  };
  const std::string own = "https://app.quillora.test/report.pdf";
  const Case cases[] = {
      {"first without gesture", own.c_str(), {}, 0, std::nullopt, false},
      {"with gesture", own.c_str(), {.user_gesture = true}, 0, std::nullopt, true},
      {"other site",
       "https://evil.example/x",
       {.user_gesture = true},
       0,
       DownloadRefusal::other_site,
       true},
      {"frame",
       own.c_str(),
       {.user_gesture = true, .from_frame = true},
       0,
       DownloadRefusal::from_frame,
       true},
      {"too many", own.c_str(), {}, max_running_downloads, DownloadRefusal::too_many, true},
      {"one below the cap", own.c_str(), {}, max_running_downloads - 1, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // A refused download never uses the page's allowance up.
    GestureAllowance allowance;
    EXPECT_EQ(refuse_download(c.uri, app, c.facts, c.running, allowance), c.refusal) << c.what;
    EXPECT_EQ(allowance.admit(false), c.allowance_left) << c.what;
  }
  GestureAllowance spent;
  spent.admit(false);
  EXPECT_EQ(refuse_download(own, app, {}, 0, spent), DownloadRefusal::no_gesture);
}

}  // namespace
}  // namespace quillora::shell

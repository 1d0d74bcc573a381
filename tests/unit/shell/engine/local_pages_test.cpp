#include "shell/engine/local_pages.h"

#include <gtest/gtest.h>

namespace quillora::shell {
namespace {

// Which addresses count as the application's own: this decides which pages may
// call program commands, so near misses matter most.
TEST(LocalPages, OnlyTheAppsOwnOriginIsLocal) {
  struct Case {
    const char* uri;
    bool local;
  };
  const Case cases[] = {
      {"quillora://localhost/index.html", true},
      {"quillora://localhost/e2e/bridge.html?server=x#y", true},
      {"QUILLORA://LOCALHOST/index.html", true},
      {"quillora://localhost:80/index.html", false},
      {"quillora://localhost.evil.test/index.html", false},
      {"quillora://evil.test/index.html", false},
      {"quillora://user@evil.test/index.html", false},
      {"quillora:/index.html", false},
      {"http://localhost/index.html", false},
      {"https://app.quillora.app/today", false},
      {"about:blank", false},
      {"", false},
      {"not a uri", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_local_uri(c.uri), c.local) << c.uri;
}

TEST(LocalPages, PageAddressesAndLookupByPath) {
  EXPECT_EQ(local_page_uri("index.html"), "quillora://localhost/index.html");
  EXPECT_EQ(local_page_uri("/index.html"), "quillora://localhost/index.html");

  const std::vector<LocalPage> pages = {{"/index.html", "setup", "text/html"},
                                        {"e2e/bridge.html", "bridge", "text/html"}};
  ASSERT_NE(find_local_page(pages, "/index.html"), nullptr);
  EXPECT_EQ(find_local_page(pages, "/index.html")->content, "setup");
  ASSERT_NE(find_local_page(pages, "/e2e/bridge.html"), nullptr);
  EXPECT_EQ(find_local_page(pages, "/e2e/bridge.html")->content, "bridge");
  for (const char* missing : {"/", "", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/",
                              "//index.html", "/e2e/../index.html"})
    EXPECT_EQ(find_local_page(pages, missing), nullptr) << missing;
}

}  // namespace
}  // namespace quillora::shell

// The one list of what each kind of address is to a window.
#include "shell/navigation/schemes.h"

#include <gtest/gtest.h>

namespace quillora::shell {
namespace {

TEST(Schemes, EachKindOfAddress) {
  struct Case {
    const char* address;
    bool web_page;
    bool of_web_origin;
    bool in_page;
    bool frame_may_show;
    bool never_loaded;
  };
  const Case cases[] = {
      {"https://app.quillora.test/", true, true, false, true, false},
      {"HTTP://127.0.0.1:8000/x", true, true, false, true, false},
      {"blob:https://app.quillora.test/6f1c", false, true, true, true, false},
      {"data:text/html,hi", false, false, true, true, false},
      {"about:blank", false, false, true, false, false},
      {"javascript:void(0)", false, false, true, false, false},
      {"file:///etc/passwd", false, false, false, false, true},
      {"quillora://localhost/index.html", false, false, false, false, true},
      {"mailto:a@example.test", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const auto target = url::parse(c.address);
    ASSERT_TRUE(target) << c.address;
    EXPECT_EQ(is_web_page(*target), c.web_page) << c.address;
    EXPECT_EQ(is_of_web_origin(*target), c.of_web_origin) << c.address;
    EXPECT_EQ(in_page(*target), c.in_page) << c.address;
    EXPECT_EQ(frame_may_show(*target), c.frame_may_show) << c.address;
    EXPECT_EQ(shown_but_never_loaded(*target), c.never_loaded) << c.address;
  }
  EXPECT_TRUE(is_made_by_its_maker(*url::parse("about:srcdoc")));
  EXPECT_TRUE(is_blob(*url::parse("blob:null/1")));
  // A web page always has a host, so the rule's and the pop-ups' "web page" are the same.
  EXPECT_FALSE(url::parse("https://"));
  EXPECT_FALSE(url::parse("http:///"));
}

}  // namespace
}  // namespace quillora::shell

// Which addresses may reach the system opener.
#include "app/open_externally.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(OpenerAccepts, OnlyWebMailAndPhoneAddresses) {
  const struct {
    const char* address;
    bool accepted;
  } rows[] = {
      {"https://example.com/a", true},
      {"http://example.com/", true},
      {"mailto:someone@example.com?subject=hi", true},
      {"tel:+44-20-7946-0000", true},
      {"file:///etc/passwd", false},
      {"smb://server/share", false},
      {"ssh://host", false},
      {"steam://run/1", false},
      {"quillora://localhost/index.html", false},
      {"javascript:alert(1)", false},
      {"blob:https://app.quillora.test/5b8c3c1e", false},
      {"data:text/html,<p>hi</p>", false},
      {"about:blank", false},
      {"HTTPS://EXAMPLE.COM/", true},  // the parser lower-cases the scheme
      {"httpx://example.com/", false},
      {"mailtox:someone@example.com", false},
  };
  for (const auto& row : rows) {
    const auto target = url::parse(row.address);
    ASSERT_TRUE(target) << row.address;
    EXPECT_EQ(opener_accepts(*target), row.accepted) << row.address;
  }
}

}  // namespace
}  // namespace quillora

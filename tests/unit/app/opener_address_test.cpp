// What of a mail or phone link reaches the system opener.
#include "app/opener_address.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(OpenerAddress, MailKeepsOnlyRecipientsAndPlainFieldsAndPhoneOnlyTheNumber) {
  const struct {
    const char* address;
    const char* sent;  // null: nothing is opened
  } rows[] = {
      {"mailto:team@example.com?subject=Hi&attach=/etc/passwd&body=B",
       "mailto:team@example.com?subject=Hi&body=B"},
      // Field names as mail programs read them: any case, percent-decoded.
      {"mailto:a@example.com?To=b@example.com&CC=c@example.com&BCC=d@example.com",
       "mailto:a@example.com?To=b@example.com&CC=c@example.com"},
      {"mailto:a@example.com?%61ttach=/etc/passwd&%62ody=x&Attachment=~/.ssh/id_rsa",
       "mailto:a@example.com?%62ody=x"},
      {"mailto:a@example.com?in-reply-to=%3Cx%3E&X-Mailer=y&subject=%20s%26t",
       "mailto:a@example.com?subject=%20s%26t"},
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?&&body=&subject", "mailto:a@example.com?body=&subject"},
      {"mailto:?to=a@example.com&attach=x", "mailto:?to=a@example.com"},
      {"mailto:a@example.com#attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com,b@example.com", "mailto:a@example.com,b@example.com"},
      // Phone links: the number, written with the characters numbers are written with.
      {"tel:+1-555-123-4567", "tel:+1-555-123-4567"},
      {"tel:+1-555-123-4567;ext=89?x=1#f", "tel:+1-555-123-4567"},
      {"tel:(020)%207946%200000", "tel:(020)79460000"},
      {"tel:*31%23012", "tel:*31%23012"},
      {"tel:+44;phone-context=example.com", "tel:+44"},
      {"tel:call-me", nullptr},
      {"tel:", nullptr},
      // Web addresses go as they are.
      {"https://example.com/a?attach=x#y", "https://example.com/a?attach=x#y"},
  };
  for (const auto& row : rows) {
    const auto target = url::parse(row.address);
    ASSERT_TRUE(target) << row.address;
    const auto sent = opener_address(*target);
    if (row.sent == nullptr) {
      EXPECT_FALSE(sent) << row.address << " -> " << (sent ? sent->href : "");
    } else {
      ASSERT_TRUE(sent) << row.address;
      EXPECT_EQ(sent->href, row.sent) << row.address;
    }
  }
}

}  // namespace
}  // namespace quillora

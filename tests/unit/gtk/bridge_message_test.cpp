#include "shell/gtk/page_bridge.h"

#include <gtest/gtest.h>

namespace quillora::shell::gtk {
namespace {

TEST(BridgeMessage, ReadsTheSendersAddressAndTheCallText) {
  auto message = parse_bridge_message(
      R"({"document":"quillora://localhost/index.html","call":"{\"command\":\"get_focus\"}"})");
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->document, "quillora://localhost/index.html");
  EXPECT_EQ(message->call, R"({"command":"get_focus"})");

  // Extra members are ignored; empty texts are still texts.
  auto extra = parse_bridge_message(R"({"call":"","document":"","more":[1]})");
  ASSERT_TRUE(extra) << extra.error().message;
  EXPECT_EQ(extra->document, "");
  EXPECT_EQ(extra->call, "");
}

// The document's address decides what the call may do, so a message whose address is
// missing or is not text must never get through as some default.
TEST(BridgeMessage, RefusesAnythingButAnObjectWithTwoTexts) {
  for (const char* text : {
           R"({"call":"{}"})",
           R"({"document":"quillora://localhost/index.html"})",
           R"({"document":null,"call":"{}"})",
           R"({"document":["quillora://localhost/index.html"],"call":"{}"})",
           R"({"document":"quillora://localhost/index.html","call":{"command":"get_focus"}})",
           R"({"document":"quillora://localhost/index.html","call":1})",
           "{}",
           "[]",
           "null",
           R"("quillora://localhost/index.html")",
           "",
           "not json",
           R"({"document":"quillora://localhost/index.html","call":"{}")",
       })
    EXPECT_FALSE(parse_bridge_message(text)) << text;
}

}  // namespace
}  // namespace quillora::shell::gtk

#include "shell/gtk/bridge/page_bridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// What a page posted, as the engine hands it over: a string in the engine's own form.
TEST(BridgeMessage, TextOverTheLimitIsRefusedAndAnythingButAStringIsEmpty) {
  GObjectPtr<JSCContext> context = adopt(jsc_context_new());
  std::string euros;
  for (std::size_t count = 0; count < 40 * 1024; ++count)
    euros += "\u20ac";  // three bytes of UTF-8, one UTF-16 unit
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"a call", R"({"document":"x","call":"{}"})", true},
      {"exactly the limit", std::string(max_bridge_message_bytes, 'x'), true},
      {"a byte over", std::string(max_bridge_message_bytes + 1, 'x'), false},
      {"few characters but too many bytes", euros, false},
      {"a megabyte", std::string(1024 * 1024, 'x'), false},
  };
  for (const Case& test : cases) {
    GObjectPtr<JSCValue> message = adopt(jsc_value_new_string(context.get(), test.text.c_str()));
    const std::optional<std::string> text = bridge_message_text(message.get());
    if (test.taken)
      EXPECT_EQ(text, test.text) << test.what;
    else
      EXPECT_EQ(text, std::nullopt) << test.what;
  }

  for (const char* script : {"12", "({call: 'x'})", "['x']", "null"}) {
    GObjectPtr<JSCValue> message = adopt(jsc_context_evaluate(context.get(), script, -1));
    EXPECT_EQ(bridge_message_text(message.get()), std::string()) << script;
  }
}

}  // namespace
}  // namespace quillora::shell::gtk

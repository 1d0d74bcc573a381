#include "shell/dispatch.h"

#include <gtest/gtest.h>

namespace quillora::shell {
namespace {

TEST(PageCall, ReadsTheCommandAndKeepsTheArgumentsAsSent) {
  auto call = parse_page_call(R"({"command":"select_area","args":{"index":2}})");
  ASSERT_TRUE(call) << call.error().message;
  EXPECT_EQ(call->command, "select_area");
  EXPECT_EQ(call->args, nlohmann::json({{"index", 2}}));

  // Arguments are judged after the permission decision, so any shape passes here.
  auto odd = parse_page_call(R"({"command":"get_focus","args":[1]})");
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->args.is_array());
  auto absent = parse_page_call(R"({"command":"get_focus"})");
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->args.is_null());
}

TEST(PageCall, RefusesMessagesWithoutACommandName) {
  for (const char* message : {"", "null", "[]", "\"get_focus\"", "{}", R"({"command":1})",
                              R"({"command":null,"args":{}})", "{\"command\":\"x\""})
    EXPECT_FALSE(parse_page_call(message)) << message;
}

}  // namespace
}  // namespace quillora::shell

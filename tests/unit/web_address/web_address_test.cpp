// The build writes the web-app address into a generated source; every byte must survive.
#include <gtest/gtest.h>

#include "app/address.h"

namespace quillora {
namespace {

TEST(WebAddress, GeneratedDefinitionKeepsTheConfiguredTextByteForByte) {
  // The value given to quillora_web_address() for this executable in tests/CMakeLists.txt.
  EXPECT_EQ(configured_base_address(),
            "https://q.test/\"quoted\"\\back;semi$(x)\n\ttab \xC3\xA9@x@");
  EXPECT_EQ(configured_sign_in_hosts(),
            "sso.q.test;\"b\xC3\xBC"
            "cher\".test");
}

}  // namespace
}  // namespace quillora

// Addresses come from pages, which can make them as long as they like; the parser takes
// no more than a browser would.
#include "url/url.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::url {
namespace {

std::string data_address_of_bytes(std::size_t bytes) {
  std::string address = "data:text/html,";
  address.resize(bytes, 'x');
  return address;
}

TEST(AddressLength, UpToTwoMebibytesParsesAndOneByteMoreIsRefused) {
  const auto longest = parse(data_address_of_bytes(max_address_bytes));
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->href.size(), max_address_bytes);
  const auto over = parse(data_address_of_bytes(max_address_bytes + 1));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "longer than 2 MiB");
  // What the address becomes counts too: percent-encoding makes a two-byte "é" six
  // bytes, and a base adds its own length to relative input.
  std::string accents;
  for (std::size_t i = 0; i < max_address_bytes / 3; ++i)
    accents += "\u00e9";
  ASSERT_LT(accents.size(), max_address_bytes);
  EXPECT_FALSE(parse("https://app.quillora.test/?" + accents));
  const Url base = *parse("https://app.quillora.test/" + std::string(max_address_bytes - 40, 'b'));
  EXPECT_FALSE(parse("?" + std::string(100, 'q'), &base));
  EXPECT_TRUE(parse("?q", &base));
}

}  // namespace
}  // namespace quillora::url

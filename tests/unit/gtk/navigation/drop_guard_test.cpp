#include "shell/gtk/navigation/drop_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::shell::gtk {
namespace {

using Addresses = std::vector<std::string>;

// The guard compares these texts with the engine's serialised target, so they must come
// out exactly as the URL parser serialises them.
TEST(DroppedAddresses, TakesTheUriListAndTextThatIsOneAddress) {
  struct Case {
    const char* what;
    Addresses uris;
    std::string text;
    Addresses expected;
  };
  const Case cases[] = {
      {"URI list",
       {"https://example.com/a", "file:///home/user/notes.txt"},
       "",
       {"https://example.com/a", "file:///home/user/notes.txt"}},
      {"one address as text", {}, "https://example.com/a", {"https://example.com/a"}},
      {"text with white space around",
       {},
       " \t\r\nhttps://example.com/a \n",
       {"https://example.com/a"}},
      {"list and text",
       {"https://a.example/"},
       "https://b.example/",
       {"https://a.example/", "https://b.example/"}},
      {"the same address as list and text",
       {"https://a.example/"},
       "https://a.example/",
       {"https://a.example/"}},
      {"text of two words", {}, "see https://example.com/a", {}},
      {"two addresses on two lines", {}, "https://a.example/\nhttps://b.example/", {}},
      {"address and tab", {}, "https://a.example/\tx", {}},
      {"empty text", {}, "", {}},
      {"white space only", {}, " \n\t ", {}},
      {"plain word", {}, "example.com", {}},
      {"unparsable entries are left out",
       {"not an address", "https://example.com/a", "http://[::1", "https://exa mple.com/"},
       "",
       {"https://example.com/a"}},
      {"serialised form",
       {"HTTPS://Example.COM", "http://example.com:80/a/../b", "https://example.com/a b"},
       "HTTP://EXAMPLE.COM:8080",
       {"https://example.com/", "http://example.com/b", "https://example.com/a%20b",
        "http://example.com:8080/"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dropped_addresses(c.uris, c.text), c.expected) << c.what;
}

}  // namespace
}  // namespace quillora::shell::gtk

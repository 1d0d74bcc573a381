#include "url/origin.h"

#include <gtest/gtest.h>

namespace quillora::url {
namespace {

// The bridge lets a document act for the page the window committed only when both share
// an origin, so any false match hands a remote document the local page's commands.
TEST(SameOrigin, SameSchemeHostAndPortBothWithAHost) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://app.quillora.test/today", "https://app.quillora.test/areas?x#y", true},
      {"https://app.quillora.test/", "HTTPS://APP.Quillora.TEST/", true},
      {"https://app.quillora.test:443/", "https://app.quillora.test/", true},  // default port
      {"https://user:pw@app.quillora.test/", "https://app.quillora.test/", true},
      {"http://127.0.0.1:8000/a", "http://127.0.0.1:8000/b", true},
      {"http://[::1]:8080/a", "http://[0:0::1]:8080/b", true},
      {"https://bücher.example/", "https://xn--bcher-kva.example/", true},
      {"https://%61pp.quillora.test/", "https://app.quillora.test/", true},
      {"https://0x7f.0.0.1/", "https://127.0.0.1/", true},
      {"https:\\\\app.quillora.test\\x", "https://app.quillora.test/", true},
      {"https://app.quillora.test./", "https://app.quillora.test/", false},      // trailing dot
      {"https://\u0430pp.quillora.test/", "https://app.quillora.test/", false},  // Cyrillic a
      {"quillora://localhost/index.html", "quillora://localhost/e2e/bridge.html", true},
      // Port, scheme or host differs.
      {"http://127.0.0.1:8000/", "http://127.0.0.1:8001/", false},
      {"https://app.quillora.test:8443/", "https://app.quillora.test/", false},
      {"http://app.quillora.test/", "https://app.quillora.test/", false},
      {"https://app.quillora.test/", "https://quillora.test/", false},
      {"https://app.quillora.test/", "https://app.quillora.test.evil.example/", false},
      {"https://app.quillora.test@evil.example/", "https://app.quillora.test/", false},
      {"quillora://localhost/index.html", "quillora://localhost:1/index.html", false},
      {"quillora://localhost/index.html", "quillora://evil.example/index.html", false},
      {"quillora://localhost/index.html", "http://localhost/index.html", false},
      // The local scheme's host is opaque: compared as written, case included.
      {"quillora://LOCALHOST/index.html", "quillora://localhost/index.html", false},
      // Addresses without a host share their origin with nothing, not even themselves.
      {"data:text/html,x", "data:text/html,x", false},
      {"about:blank", "about:blank", false},
      {"file:///x", "file:///x", false},
      {"mailto:a@example.com", "mailto:a@example.com", false},
      {"about:blank", "https://app.quillora.test/", false},
      {"https://app.quillora.test/", "about:blank", false},
      {"https://app.quillora.test/", "file:///x", false},
      // Text that does not parse matches nothing.
      {"", "", false},
      {"not an address", "not an address", false},
      {"https://app.quillora.test/", "https://app quillora.test/", false},
      {"http://[::1/", "http://[::1/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(same_origin(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

// The origin a page call is made from, as the permission policy and the notification
// grant compare it.
TEST(Origin, OfAnAddressWithAHost) {
  const auto text = [](std::string_view address) {
    const auto origin = origin_of(address);
    return origin ? serialise(*origin) : "none";
  };
  EXPECT_EQ(text("https://App.Quillora.app/today?x"), "https://app.quillora.app");
  EXPECT_EQ(text("https://user:pw@app.quillora.app:443/"), "https://app.quillora.app");
  EXPECT_EQ(text("http://127.0.0.1:8000/today"), "http://127.0.0.1:8000");
  EXPECT_EQ(text("https://[0:0::1]:8443/"), "https://[::1]:8443");
  EXPECT_EQ(text("https://bücher.example/"), "https://xn--bcher-kva.example");
  EXPECT_EQ(text("quillora://localhost/index.html"), "quillora://localhost");
  for (const char* none : {"about:blank", "mailto:someone@example.com", "data:text/html,x",
                           "file:///x", "blob:https://app.quillora.app/1234", "", "https://"})
    EXPECT_EQ(text(none), "none") << none;
  // The web's own getter keeps other schemes' origins opaque.
  EXPECT_EQ(api::origin(*parse("quillora://localhost/index.html")), "null");
  EXPECT_EQ(api::origin(*parse("https://App.Quillora.app:443/")), "https://app.quillora.app");
}

// Which addresses belong to the web application: the window keeps them, the opener gets
// the rest. Ports are not compared; everything else about the host is.
TEST(SameSite, SameSchemeAndHostWhateverThePort) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://app.quillora.test/", "https://app.quillora.test:8443/x?y#z", true},
      {"https://app.quillora.test/", "https://user:pw@APP.quillora.test/", true},
      {"https://[::1]:8080/", "https://[0:0:0::1]:9000/", true},
      {"https://xn--bcher-kva.example/", "https://bücher.example/", true},
      {"https://app.quillora.test/", "http://app.quillora.test/", false},
      {"https://app.quillora.test/", "https://quillora.test/", false},
      {"https://app.quillora.test/", "https://app.quillora.test.evil.example/", false},
      {"https://app.quillora.test@evil.example/", "https://app.quillora.test/", false},
      {"https://evil.example/app.quillora.test", "https://app.quillora.test/", false},
      {"https://[::1]/", "https://[::2]/", false},
      {"file:///srv/app", "file:///srv/app", false},
      {"about:blank", "about:blank", false},
  };
  for (const auto& c : cases) {
    const auto a = parse(c.a);
    const auto b = parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " | " << c.b;
    EXPECT_EQ(same_site(*a, *b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(same_site(*b, *a), c.same) << c.b << " | " << c.a;
  }
}

}  // namespace
}  // namespace quillora::url

#include "shell/gtk/local_pages.h"

#include <gtest/gtest.h>

namespace quillora::shell::gtk {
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

}  // namespace
}  // namespace quillora::shell::gtk

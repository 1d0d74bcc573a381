// The navigation rule of the web-app windows: which targets stay, and what goes to the opener.
#include "app/navigation.h"

#include "app/address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

url::Url parsed(std::string_view text) {
  auto result = url::parse(text);
  EXPECT_TRUE(result) << text << ": " << (result ? "" : result.error().message);
  return result.value_or(url::Url{});
}

struct Row {
  const char* target;
  bool stays;
};

constexpr std::string_view base = "https://app.quillora.test";

TEST(IsQuillora, ComparesOnlySchemeAndHostOfTheBase) {
  const Row rows[] = {
      // The web application itself, whatever the path, query and fragment.
      {"https://app.quillora.test/today?tab=2#top", true},
      {"https://app.quillora.test", true},
      {"https://APP.Quillora.TEST/overlay/focus", true},  // the parser lower-cases hosts
      {"https://app.quillora.test:8443/today", true},     // the port is not compared
      {"https://app.quillora.test:443/today", true},
      {"https://user:secret@app.quillora.test/today", true},  // nor are credentials
      {"https://app.quillora.test./today", false},            // a trailing dot is another host text
      {"http://app.quillora.test/today", false},              // scheme differs
      {"wss://app.quillora.test/socket", false},
      {"https://sub.app.quillora.test/", false},  // subdomain
      {"https://quillora.test/", false},          // parent domain
      {"https://example.com/", false},
      {"https://app.quillora.test.evil.example/", false},
      {"mailto:someone@app.quillora.test", false},  // no host
      {"file:///etc/passwd", false},                // empty host
      {"file://app.quillora.test/x", false},        // scheme differs
      {"about:blank", true},
      {"about:srcdoc", true},
      // A data: document belongs to no site; a blob to the site that made it.
      {"data:text/html,<p>hi</p>", false},
      {"blob:https://app.quillora.test/5b8c3c1e-6d7e-4a8e-9d4f-0a1b2c3d4e5f", true},
      {"blob:https://app.quillora.test:8443/5b8c3c1e", true},
      {"blob:https://elsewhere.example/5b8c3c1e", false},
      {"blob:http://app.quillora.test/5b8c3c1e", false},
      {"blob:https://app.quillora.test.evil.example/5b8c3c1e", false},
      {"blob:null/5b8c3c1e", false},  // made by a page of an opaque origin
      {"blob:5b8c3c1e", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(is_quillora(parsed(row.target), base), row.stays) << row.target;
  }
}

TEST(IsQuillora, ComparesHostsAsTheParserSerialisesThem) {
  // IPv6 and IPv4 in other spellings serialise to the same text as the base's host.
  EXPECT_TRUE(is_quillora(parsed("https://[0:0:0::1]:9000/x"), "https://[::1]:8080"));
  EXPECT_TRUE(is_quillora(parsed("https://0x7f.0.0.1/x"), "https://127.0.0.1"));
  EXPECT_FALSE(is_quillora(parsed("https://[::2]/x"), "https://[::1]"));
  // Internationalised hosts compare in their ASCII form.
  EXPECT_TRUE(is_quillora(parsed("https://xn--bcher-kva.example/"), "https://bücher.example"));
}

TEST(IsQuillora, BaseThatDoesNotParseKeepsEverything) {
  for (std::string_view bad_base : {"", "not a url", "https://exa mple.com", "https://h:99999"}) {
    EXPECT_TRUE(is_quillora(parsed("https://example.com/"), bad_base)) << bad_base;
    EXPECT_TRUE(is_quillora(parsed("mailto:a@b.c"), bad_base)) << bad_base;
  }
}

TEST(IsQuillora, BaseWithoutHostKeepsOnlyInPageUrls) {
  EXPECT_FALSE(is_quillora(parsed("mailto:x@y.z"), "mailto:x@y.z"));
  EXPECT_FALSE(is_quillora(parsed("file:///srv/app/today"), "file:///srv/app"));
  EXPECT_TRUE(is_quillora(parsed("about:blank"), "mailto:x@y.z"));
}

TEST(IsQuillora, BaseWithPathStillComparesOnlySchemeAndHost) {
  constexpr std::string_view base_with_path = "https://app.quillora.test/workspace";
  EXPECT_TRUE(is_quillora(parsed("https://app.quillora.test/elsewhere"), base_with_path));
  EXPECT_TRUE(is_quillora(parsed("https://app.quillora.test/"), base_with_path));
  EXPECT_FALSE(is_quillora(parsed("https://other.test/workspace/today"), base_with_path));
}

TEST(NavigationRule, WebAppWindowsKeepTheConfiguredWebApplication) {
  // This test executable is built with the address "https://app.quillora.test".
  EXPECT_EQ(configured_base_address(), "https://app.quillora.test");
  const auto rule = web_app_navigation_rule();
  EXPECT_TRUE(rule({.target = parsed("https://app.quillora.test/overlay/focus")}));
  EXPECT_TRUE(rule({.target = parsed("about:blank")}));
  EXPECT_FALSE(rule({.target = parsed("https://app.quillora.app/today")}));
  // The app's own pages are not the web application's.
  EXPECT_FALSE(rule({.target = parsed("quillora://localhost/index.html"), .local_page = true}));
}

TEST(NavigationRule, SetupKeepsOnlyTheAppsOwnPages) {
  const auto rule = local_pages_only_rule();
  EXPECT_TRUE(rule({.target = parsed("quillora://localhost/index.html"), .local_page = true}));
  EXPECT_FALSE(rule({.target = parsed("https://app.quillora.test/today")}));
  EXPECT_FALSE(rule({.target = parsed("about:blank")}));
}

}  // namespace
}  // namespace quillora

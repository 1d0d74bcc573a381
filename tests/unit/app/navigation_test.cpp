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
      // An about: document is whoever made it; its address alone names nobody.
      {"about:blank", false},
      {"about:srcdoc", false},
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
  EXPECT_FALSE(is_quillora(parsed("about:blank"), "mailto:x@y.z"));
}

TEST(IsQuillora, BaseWithPathStillComparesOnlySchemeAndHost) {
  constexpr std::string_view base_with_path = "https://app.quillora.test/workspace";
  EXPECT_TRUE(is_quillora(parsed("https://app.quillora.test/elsewhere"), base_with_path));
  EXPECT_TRUE(is_quillora(parsed("https://app.quillora.test/"), base_with_path));
  EXPECT_FALSE(is_quillora(parsed("https://other.test/workspace/today"), base_with_path));
}

using shell::NavigationKind;
using shell::NavigationVerdict;

shell::Navigation navigation(std::string_view target, NavigationKind kind = NavigationKind::script,
                             std::string from = "https://app.quillora.test/today",
                             bool local_page = false) {
  return {.target = parsed(target),
          .local_page = local_page,
          .kind = kind,
          .from = std::move(from),
          .inherited_origin = {}};
}

TEST(WebAppVerdict, TheWebAppIsHomeFlowsVisitAndLinksToOtherSitesLeave) {
  const std::vector<std::string> sign_in = {"sso.example.org"};
  struct Case {
    const char* target;
    NavigationKind kind;
    const char* from;
    NavigationVerdict verdict;
  };
  constexpr auto home = NavigationVerdict::home;
  constexpr auto visit = NavigationVerdict::visit;
  constexpr auto leave = NavigationVerdict::leave;
  constexpr const char* app = "https://app.quillora.test/today";
  constexpr const char* provider = "https://idp.example/login";
  const Case cases[] = {
      // Home, however it is reached.
      {"https://app.quillora.test/auth/callback?code=1", NavigationKind::redirect, provider, home},
      {"https://app.quillora.test/other", NavigationKind::link, provider, home},
      // A flow the web app's page began stays: the server's redirect, a form, a script.
      {provider, NavigationKind::redirect, app, visit},
      {provider, NavigationKind::form, app, visit},
      {provider, NavigationKind::script, app, visit},
      {provider, NavigationKind::history, app, visit},
      // ... and goes on from the provider to another of its hosts.
      {"https://second.example/mfa", NavigationKind::redirect, provider, visit},
      // A link the user follows leaves, from home or from the visited site to a third.
      {provider, NavigationKind::link, app, leave},
      {"https://news.example/", NavigationKind::link, provider, leave},
      // A link within the visited site is a step of the flow.
      {"https://idp.example/forgot", NavigationKind::link, provider, visit},
      {"http://idp.example/forgot", NavigationKind::link, provider, leave},  // scheme differs
      // Sign-in hosts are kept on a click, compared exactly.
      {"https://sso.example.org/start", NavigationKind::link, app, visit},
      {"https://evil.sso.example.org/start", NavigationKind::link, app, leave},
      {"https://sso.example.org.evil.test/start", NavigationKind::link, app, leave},
      // Only web pages are ever visited.
      {"mailto:a@b.test", NavigationKind::script, app, leave},
      {"data:text/html,<p>x</p>", NavigationKind::redirect, app, leave},
      {"blob:https://idp.example/5b8c", NavigationKind::script, app, leave},
      {"file:///etc/passwd", NavigationKind::redirect, app, leave},
      {"quillora://localhost/index.html", NavigationKind::script, app, leave},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(web_app_verdict(navigation(row.target, row.kind, row.from),
                              "https://app.quillora.test", sign_in),
              row.verdict)
        << row.target << " from " << row.from << " kind " << static_cast<int>(row.kind);
  }
}

// A frame of another site can open a blank window, or take the window to a blank
// document, and write what it likes there, our name included: such a document is the
// web app's only when the web app made it, and otherwise stays as a visit, under the strip.
TEST(WebAppVerdict, AnAboutDocumentIsHomeOnlyWhenTheWebAppMadeIt) {
  const std::vector<std::string> none;
  struct Case {
    const char* target;
    const char* inherited_origin;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"about:blank", "https://app.quillora.test", NavigationVerdict::home},
      {"about:srcdoc", "https://app.quillora.test:8443", NavigationVerdict::home},
      {"about:blank", "https://widget.example", NavigationVerdict::visit},
      {"about:blank", "http://app.quillora.test", NavigationVerdict::visit},
      {"about:blank#x", "https://app.quillora.test.evil.example", NavigationVerdict::visit},
      {"about:blank", "", NavigationVerdict::visit},  // not known yet, or opaque
      {"about:blank", "null", NavigationVerdict::visit},
  };
  for (const auto& row : cases) {
    for (const auto kind : {NavigationKind::script, NavigationKind::link}) {
      shell::Navigation blank = navigation(row.target, kind);
      blank.inherited_origin = row.inherited_origin;
      EXPECT_EQ(web_app_verdict(blank, "https://app.quillora.test", none), row.verdict)
          << row.target << " made by " << row.inherited_origin;
    }
  }
  // A base that does not parse keeps everything home, as it does any other address.
  EXPECT_EQ(web_app_verdict(navigation("about:blank"), "not a url", none), NavigationVerdict::home);
}

TEST(WebAppVerdict, BeforeTheFirstDocumentALinkToAnotherSiteLeaves) {
  const std::vector<std::string> none;
  EXPECT_EQ(web_app_verdict(navigation("https://idp.example/", NavigationKind::link, ""),
                            "https://app.quillora.test", none),
            NavigationVerdict::leave);
}

TEST(SignInHosts, TheSettingGivesHostsAsTheParserSerialisesThem) {
  EXPECT_EQ(
      sign_in_hosts_from_setting(" SSO.Example.org ;login.corp.test,,  bücher.example;"),
      (std::vector<std::string>{"sso.example.org", "login.corp.test", "xn--bcher-kva.example"}));
  // Paths, ports, credentials, schemes and spaces inside make an entry no host.
  EXPECT_EQ(sign_in_hosts_from_setting("idp.test/path;idp.test:8443;u@idp.test;https://idp.test;"
                                       "a b.test;kept.test"),
            (std::vector<std::string>{"kept.test"}));
  EXPECT_TRUE(sign_in_hosts_from_setting("").empty());
}

TEST(NavigationRule, WebAppWindowsUseTheConfiguredAddressAndSignInHosts) {
  // This test executable is built with the address "https://app.quillora.test" and the
  // sign-in hosts "sso.quillora-corp.test; Login.Example.ORG".
  EXPECT_EQ(configured_base_address(), "https://app.quillora.test");
  const auto rule = web_app_navigation_rule();
  EXPECT_EQ(rule(navigation("https://app.quillora.test/overlay/focus")), NavigationVerdict::home);
  EXPECT_EQ(rule(navigation("https://app.quillora.app/today", NavigationKind::link)),
            NavigationVerdict::leave);
  for (const char* kept : {"https://sso.quillora-corp.test/", "https://login.example.org/",
                           "https://accounts.google.com/o/oauth2/auth"})
    EXPECT_EQ(rule(navigation(kept, NavigationKind::link)), NavigationVerdict::visit) << kept;
  // The app's own pages are not the web application's.
  EXPECT_EQ(rule(navigation("quillora://localhost/index.html", NavigationKind::script, "", true)),
            NavigationVerdict::leave);
}

TEST(NavigationRule, SetupKeepsOnlyTheAppsOwnPages) {
  const auto rule = local_pages_only_rule();
  EXPECT_EQ(rule(navigation("quillora://localhost/index.html", NavigationKind::script, "", true)),
            NavigationVerdict::home);
  for (const auto kind : {NavigationKind::redirect, NavigationKind::form, NavigationKind::link})
    EXPECT_EQ(rule(navigation("https://app.quillora.test/today", kind)), NavigationVerdict::leave);
  EXPECT_EQ(rule(navigation("about:blank")), NavigationVerdict::leave);
}

}  // namespace
}  // namespace quillora

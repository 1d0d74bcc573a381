#include "shell/gtk/navigation_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/gtk/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

url::Url parsed(const char* text) {
  auto result = url::parse(text);
  EXPECT_TRUE(result) << text;
  return result ? *result : url::Url{};
}

nlohmann::json rules_for(const char* start) {
  return nlohmann::json::parse(navigation_filter_rules(parsed(start)));
}

// Every rule applies to top-level documents only: frames are never touched.
void expect_top_frame_documents(const nlohmann::json& rule, const char* action) {
  ASSERT_TRUE(rule.is_object()) << rule;
  EXPECT_EQ(rule.at("action"), nlohmann::json({{"type", action}})) << rule;
  const auto& trigger = rule.at("trigger");
  // Nothing else narrows or widens the trigger, and matching stays case-insensitive.
  EXPECT_EQ(trigger.size(), 3U) << trigger;
  EXPECT_EQ(trigger.at("resource-type"), nlohmann::json({"document"})) << rule;
  EXPECT_EQ(trigger.at("load-context"), nlohmann::json({"top-frame"})) << rule;
}

// The content-rule engine matches url-filter against the whole serialised address,
// case-insensitively unless a rule says otherwise.
bool filter_matches(const std::string& filter, const std::string& address) {
  return std::regex_search(address, std::regex(filter, std::regex::ECMAScript | std::regex::icase));
}

TEST(NavigationFilter, EscapesHostsToMatchExactlyThemselves) {
  struct Case {
    const char* host;
    const char* escaped;
    const char* near_miss;  // what an unescaped host would also match
  };
  const Case cases[] = {
      {"app.quillora.test", R"(app\.quillora\.test)", "appxquillora-test"},
      {"127.0.0.1", R"(127\.0\.0\.1)", "127a0b0c1"},
      {"[::1]", R"(\[::1\])", ":"},
      {"[2001:db8::8a2e:370:7334]", R"(\[2001:db8::8a2e:370:7334\])", "2"},
      {"my-host.example", R"(my-host\.example)", "my-hostxexample"},
      {"xn--bcher-kva.example", R"(xn--bcher-kva\.example)", "xn--bcher-kvaxexample"},
  };
  for (const auto& c : cases) {
    const std::string escaped = escape_for_rule(c.host);
    EXPECT_EQ(escaped, c.escaped);
    const std::regex exact("^" + escaped + "$");
    EXPECT_TRUE(std::regex_match(c.host, exact)) << c.host;
    EXPECT_FALSE(std::regex_match(c.near_miss, exact)) << c.host << " vs " << c.near_miss;
  }
}

TEST(NavigationFilter, BlocksTopLevelWebPagesExceptTheStartSite) {
  for (const char* start :
       {"https://app.quillora.test/today", "http://127.0.0.1:8000/", "http://[::1]:8080/today"}) {
    const auto rules = rules_for(start);
    ASSERT_TRUE(rules.is_array());
    ASSERT_EQ(rules.size(), 2U) << rules;
    expect_top_frame_documents(rules[0], "block");
    EXPECT_EQ(rules[0]["trigger"]["url-filter"], "^https?:");
    // Order matters: an exception only lifts the rules before it.
    expect_top_frame_documents(rules[1], "ignore-previous-rules");
  }
  const auto exception = rules_for("https://app.quillora.test/today")[1]["trigger"]["url-filter"];
  EXPECT_EQ(exception, R"(^https://([^/@]*@)?app\.quillora\.test(:[0-9]+)?/)");
}

// A local or other non-web start has no site on the web: every top-level web page is
// blocked.
TEST(NavigationFilter, NoExceptionForAStartOffTheWeb) {
  for (const char* start : {"quillora://localhost/index.html", "file:///home/user/index.html",
                            "about:blank", "data:text/html,x"}) {
    const auto rules = rules_for(start);
    ASSERT_EQ(rules.size(), 1U) << start << ": " << rules;
    expect_top_frame_documents(rules[0], "block");
    EXPECT_EQ(rules[0]["trigger"]["url-filter"], "^https?:") << start;
  }
}

TEST(NavigationFilter, TheBlockRuleCoversWebPagesOnly) {
  const auto block =
      rules_for("https://app.quillora.test/")[0]["trigger"]["url-filter"].get<std::string>();
  for (const char* address : {"http://a.example/", "https://a.example/", "HTTPS://A.EXAMPLE/"})
    EXPECT_TRUE(filter_matches(block, address)) << address;
  for (const char* address : {"quillora://localhost/index.html", "file:///x", "about:blank",
                              "httpx://a.example/", "data:text/html,https://a.example/"})
    EXPECT_FALSE(filter_matches(block, address)) << address;
}

// What the exception lets through, on the serialised addresses the engine matches. A
// match too many opens the window to another site; one too few hands the site out.
TEST(NavigationFilter, TheExceptionMatchesExactlyTheStartSite) {
  struct Case {
    const char* start;
    const char* address;
    bool kept;
  };
  const Case cases[] = {
      {"https://app.quillora.test/today", "https://app.quillora.test/", true},
      {"https://app.quillora.test/today", "https://app.quillora.test", true},
      {"https://app.quillora.test/today", "https://app.quillora.test/areas?x=1#y", true},
      {"https://app.quillora.test/today", "https://app.quillora.test:8443/today", true},
      {"https://app.quillora.test/today", "https://user@app.quillora.test/", true},
      {"https://app.quillora.test/today", "https://user:pw@app.quillora.test:8443/", true},
      {"https://app.quillora.test/today", "https://a@b:c@d@app.quillora.test/", true},
      {"https://app.quillora.test/today", "HTTPS://APP.Quillora.TEST/", true},
      // Credentials that merely spell another host do not change the real one.
      {"https://app.quillora.test/today", "https://evil.example@app.quillora.test/", true},
      {"https://app.quillora.test/today", "http://app.quillora.test/", false},
      {"https://app.quillora.test/today", "wss://app.quillora.test/", false},
      {"https://app.quillora.test/today", "https://sub.app.quillora.test/", false},
      {"https://app.quillora.test/today", "https://quillora.test/", false},
      {"https://app.quillora.test/today", "https://app.quillora.test.evil.example/", false},
      {"https://app.quillora.test/today", "https://app.quillora.test-evil.example/", false},
      {"https://app.quillora.test/today", "https://appxquillora.test/", false},
      {"https://app.quillora.test/today", "https://app.quillora.test@evil.example/", false},
      {"https://app.quillora.test/today", "https://app.quillora.test:443@evil.example/", false},
      {"https://app.quillora.test/today", "https://u:p@app.quillora.test@evil.example/", false},
      {"https://app.quillora.test/today", "https://evil.example/app.quillora.test/", false},
      {"https://app.quillora.test/today", "https://evil.example/?@app.quillora.test/", false},
      {"https://app.quillora.test/today", "https://evil.example#@app.quillora.test/", false},
      {"http://127.0.0.1:8000/today", "http://127.0.0.1:8000/today", true},
      {"http://127.0.0.1:8000/today", "http://127.0.0.1/", true},
      {"http://127.0.0.1:8000/today", "http://2130706433:8000/", true},  // the same address
      {"http://127.0.0.1:8000/today", "http://127.0.0.10:8000/", false},
      {"http://127.0.0.1:8000/today", "http://127.0.0.1.evil.example/", false},
      {"http://127.0.0.1:8000/today", "http://127.0.0.1:8000@evil.example/", false},
      {"http://127.0.0.1:8000/today", "https://127.0.0.1:8000/", false},
      {"http://[::1]:8080/today", "http://[::1]:8080/today", true},
      {"http://[::1]:8080/today", "http://[::1]/", true},
      {"http://[::1]:8080/today", "http://[0:0:0:0:0:0:0:1]:8080/", true},
      {"http://[::1]:8080/today", "http://u:p@[::1]:8080/", true},
      {"http://[::1]:8080/today", "http://[::10]:8080/", false},
      {"http://[::1]:8080/today", "http://[::1:0]:8080/", false},
      {"http://[::1]:8080/today", "http://[::1]@evil.example/", false},
      {"http://[::1]:8080/today", "http://127.0.0.1:8080/", false},
      {"http://[::1]:8080/today", "https://[::1]:8080/", false},
  };
  for (const auto& c : cases) {
    const auto exception = rules_for(c.start)[1]["trigger"]["url-filter"].get<std::string>();
    const auto address = url::parse(c.address);
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(filter_matches(exception, address->href), c.kept)
        << c.start << " | " << address->href << " | " << exception;
  }
}

// Compiles rules with WebKit's own content-rule compiler, which accepts only a subset of
// regular expressions.
class NavigationFilterCompile : public testing::Test {
 protected:
  void SetUp() override {
    GError* raw_error = nullptr;
    GCharPtr dir(g_dir_make_tmp("quillora-filter-XXXXXX", &raw_error));
    GErrorPtr error(raw_error);
    ASSERT_NE(dir, nullptr) << describe(error.get());
    dir_ = dir.get();
    store_ = adopt(webkit_user_content_filter_store_new(dir_.c_str()));
  }
  void TearDown() override {
    store_.reset();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  // Runs the default main context until `done` is set, for at most a minute.
  static void run_until(const bool& done) {
    const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    while (!done && g_get_monotonic_time() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }

  struct Saved {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
    std::string error;
  };

  // The filter WebKit makes of `rules`, or why it could not.
  Saved save(const std::string& identifier, const std::string& rules) {
    Saved saved;
    GBytesPtr source(g_bytes_new(rules.data(), rules.size()));
    webkit_user_content_filter_store_save(
        store_.get(), identifier.c_str(), source.get(), nullptr,
        [](GObject* store, GAsyncResult* result, gpointer data) {
          auto& out = *static_cast<Saved*>(data);
          GError* raw_error = nullptr;
          out.filter = webkit_user_content_filter_store_save_finish(
              WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &raw_error);
          GErrorPtr error(raw_error);
          if (error) out.error = describe(error.get());
          out.done = true;
        },
        &saved);
    run_until(saved.done);
    return saved;
  }

  std::string dir_;
  GObjectPtr<WebKitUserContentFilterStore> store_;
};

TEST_F(NavigationFilterCompile, WebKitCompilesTheRulesForEveryKindOfStart) {
  for (const char* start : {"https://app.quillora.test/today", "http://[::1]:8080/today",
                            "http://127.0.0.1:8000/", "quillora://localhost/index.html"}) {
    auto saved = save("navigation", navigation_filter_rules(parsed(start)));
    ASSERT_TRUE(saved.done) << start << ": no answer from the store";
    EXPECT_NE(saved.filter, nullptr) << start << ": " << saved.error;
    if (saved.filter != nullptr) webkit_user_content_filter_unref(saved.filter);
  }
}

// The window relies on hearing why a filter could not be made; and a filter that could
// be made ends up in the content manager.
TEST_F(NavigationFilterCompile, InstallationReportsSuccessAndFailure) {
  auto content = adopt(webkit_user_content_manager_new());
  struct Answer {
    bool done = false;
    std::string why;
  };

  Answer good;
  install_navigation_filter(store_.get(), content.get(), "good",
                            navigation_filter_rules(parsed("https://app.quillora.test/")),
                            [&](std::string why) {
                              good.done = true;
                              good.why = std::move(why);
                            });
  run_until(good.done);
  ASSERT_TRUE(good.done);
  EXPECT_EQ(good.why, "");

  Answer bad;
  install_navigation_filter(
      store_.get(), content.get(), "bad",
      R"([{"trigger":{"url-filter":"^https?:","resource-type":["nonsense"]},"action":{"type":"block"}}])",
      [&](std::string why) {
        bad.done = true;
        bad.why = std::move(why);
      });
  run_until(bad.done);
  ASSERT_TRUE(bad.done);
  EXPECT_NE(bad.why, "");
}

// A start loads the filter an earlier start compiled for the same rules instead of compiling
// it again (the window's first page waits for it); other rules get a filter of their own.
TEST_F(NavigationFilterCompile, ALaterStartLoadsTheFilterCompiledForTheSameRules) {
  namespace fs = std::filesystem;
  auto content = adopt(webkit_user_content_manager_new());
  const auto install = [&](const char* start) {
    bool done = false;
    std::string why;
    install_navigation_filter(store_.get(), content.get(), "main",
                              navigation_filter_rules(parsed(start)), [&](std::string answer) {
                                done = true;
                                why = std::move(answer);
                              });
    run_until(done);
    EXPECT_TRUE(done);
    EXPECT_EQ(why, "");
  };
  const auto files = [&] {
    std::map<std::string, fs::file_time_type> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      found[entry.path().filename().string()] = fs::last_write_time(entry.path());
    return found;
  };

  install("https://app.quillora.test/today");
  auto compiled = files();
  ASSERT_EQ(compiled.size(), 1U);
  // Dated far back, so a file written again would show.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  fs::last_write_time(fs::path(dir_) / compiled.begin()->first, long_ago);
  compiled = files();

  // A new store, as the next start makes.
  store_ = adopt(webkit_user_content_filter_store_new(dir_.c_str()));
  install("https://app.quillora.test/today");
  EXPECT_EQ(files(), compiled);

  install("https://elsewhere.quillora.test/today");
  EXPECT_EQ(files().size(), 2U);
}

}  // namespace
}  // namespace quillora::shell::gtk

#include "shell/gtk/navigation_filter.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "shell/gtk/glib_handles.h"

namespace quillora::shell::gtk {
namespace {

nlohmann::json top_frame_documents(std::string url_filter, std::string_view action) {
  return {{"trigger",
           {{"url-filter", std::move(url_filter)},
            {"resource-type", {"document"}},
            {"load-context", {"top-frame"}}}},
          {"action", {{"type", action}}}};
}

struct Installation {
  GObjectPtr<WebKitUserContentManager> content;
  std::function<void(std::string)> done;
  std::string identifier;
  std::string rules;
};

// FNV-1a: stable across runs and builds, unlike std::hash.
std::string rules_digest(std::string_view rules) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : rules) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void add_filter(Installation& installation, WebKitUserContentFilter* filter) {
  webkit_user_content_manager_add_filter(installation.content.get(), filter);
  webkit_user_content_filter_unref(filter);
  installation.done({});
}

void on_saved(GObject* store, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Installation> installation(static_cast<Installation*>(data));
  GError* raw_error = nullptr;
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &raw_error);
  GErrorPtr error(raw_error);
  if (filter == nullptr) {
    installation->done(describe(error.get()));
    return;
  }
  add_filter(*installation, filter);
}

void on_loaded(GObject* store, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Installation> installation(static_cast<Installation*>(data));
  GError* raw_error = nullptr;
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &raw_error);
  GErrorPtr error(raw_error);
  if (filter != nullptr) return add_filter(*installation, filter);
  // Not compiled yet (or by another engine version): compile it now.
  GBytesPtr source(g_bytes_new(installation->rules.data(), installation->rules.size()));
  const std::string identifier = installation->identifier;
  webkit_user_content_filter_store_save(WEBKIT_USER_CONTENT_FILTER_STORE(store), identifier.c_str(),
                                        source.get(), nullptr, on_saved, installation.release());
}

}  // namespace

std::string escape_for_rule(std::string_view host) {
  std::string out;
  for (const char c : host) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != ':') out += '\\';
    out += c;
  }
  return out;
}

std::string navigation_filter_rules(const url::Url& start) {
  auto rules = nlohmann::json::array({top_frame_documents("^https?:", "block")});
  const bool web_page = start.scheme == "http" || start.scheme == "https";
  if (web_page && start.host && !start.host->empty()) {
    // Credentials (user@ or user:password@) may stand before the host; an '@' cannot stand
    // in them unescaped, so the host matched is the real one.
    rules.push_back(top_frame_documents(
        "^" + start.scheme + "://([^/@]*@)?" + escape_for_rule(*start.host) + "(:[0-9]+)?/",
        "ignore-previous-rules"));
  }
  return rules.dump();
}

void install_navigation_filter(WebKitUserContentFilterStore* store,
                               WebKitUserContentManager* content, const std::string& identifier,
                               const std::string& rules, std::function<void(std::string)> done) {
  // Named by the rules, so a start loads what an earlier start compiled (compiling takes
  // 10 to 60 ms, and the window's first page waits for it) and other rules never match.
  const std::string named = identifier + "-" + rules_digest(rules);
  auto* installation = new Installation{retain(content), std::move(done), named, rules};
  webkit_user_content_filter_store_load(store, named.c_str(), nullptr, on_loaded, installation);
}

}  // namespace quillora::shell::gtk

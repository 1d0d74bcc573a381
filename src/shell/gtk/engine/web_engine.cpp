#include "shell/gtk/engine/web_engine.h"

#include <filesystem>

#include "base/report.h"
#include "shell/gtk/engine/local_pages.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/engine/spelling.h"

namespace quillora::shell::gtk {
namespace {

// Cookies on disk, so a session the web app set survives a restart. Third-party cookies
// are refused and cross-site tracking is prevented, as privacy-minded browsers do; the
// web app's own (first-party) sign-in is untouched by either.
void keep_signed_in(WebKitWebsiteDataManager* data, const std::string& data_dir) {
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  const std::string jar = (std::filesystem::path(data_dir) / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(cookies, jar.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
  webkit_website_data_manager_set_itp_enabled(data, TRUE);
}

// Before the first web process starts, which the engine requires. Where the machine
// cannot provide the sandbox the pages still show, as a browser there would, and
// standard error says why they run unconfined. Returns that reason.
std::optional<std::string> confine_web_processes(WebKitWebContext* context,
                                                 const std::string& program_name) {
  if (auto available = sandbox_available(); !available) {
    report(program_name,
           "web pages run without the engine's sandbox: " + available.error().message);
    return available.error().message;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  return std::nullopt;
}

void check_spelling_in_users_languages(WebKitWebContext* context, const std::string& program_name) {
  const char* const* names = g_get_language_names();
  std::vector<const char*> list;
  for (; *names != nullptr; ++names)
    list.push_back(*names);
  const std::vector<std::string> wanted = spelling_languages(list);
  if (wanted.empty()) return;
  if (check_spelling(context, wanted).empty()) {
    report(program_name, "no spell-checking dictionary for " + wanted.front() +
                             ": install your language's hunspell dictionary (hunspell-en-us "
                             "for English, say)");
  }
}

}  // namespace

WebEngine make_web_engine(const WebEngineOptions& options) {
  const std::string data_dir = options.data_dir.string();
  const std::string cache_dir = options.cache_dir.string();
  auto data = adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  keep_signed_in(data.get(), data_dir);
  WebEngine engine;
  engine.context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  engine.unconfined_because = confine_web_processes(engine.context.get(), options.program_name);
  register_local_pages(engine.context.get(), *options.pages);
  check_spelling_in_users_languages(engine.context.get(), options.program_name);
  engine.settings = adopt(webkit_settings_new());
  // Without a GPU render node WebKit would composite in software, which costs about
  // 80 MB and several seconds of start-up CPU for nothing.
  if (options.software_only) {
    webkit_settings_set_hardware_acceleration_policy(engine.settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  return engine;
}

}  // namespace quillora::shell::gtk

#include "shell/gtk/engine/spelling.h"

#include <algorithm>
#include <string_view>

namespace quillora::shell::gtk {

std::vector<std::string> spelling_languages(std::span<const char* const> glib_names) {
  std::vector<std::string> languages;
  for (const char* name : glib_names) {
    if (name == nullptr) continue;
    const std::string_view text(name);
    if (text.empty() || text == "C" || text == "POSIX") continue;
    if (text.find_first_of(".@") != std::string_view::npos) continue;
    if (std::ranges::find(languages, text) == languages.end()) languages.emplace_back(text);
  }
  return languages;
}

std::vector<std::string> check_spelling(WebKitWebContext* context,
                                        const std::vector<std::string>& languages) {
  std::vector<const char*> names;
  for (const auto& language : languages)
    names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  std::vector<std::string> available;
  if (const gchar* const* known = webkit_web_context_get_spell_checking_languages(context)) {
    for (; *known != nullptr; ++known)
      available.emplace_back(*known);
  }
  return available;
}

}  // namespace quillora::shell::gtk

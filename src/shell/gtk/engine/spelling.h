// Spell checking in the pages' text fields, in the user's languages; the engine's
// suggestions come in its context menu. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <span>
#include <string>
#include <vector>

namespace quillora::shell::gtk {

// The languages among GLib's names for the locale (g_get_language_names: from LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG), as the spell checker names them ("en_US", "de"): in
// order, without codeset or modifier variants, "C" and "POSIX", and without repeats.
std::vector<std::string> spelling_languages(std::span<const char* const> glib_names);

// Turns spell checking on for `context` in `languages`; returns those the engine has a
// dictionary for.
std::vector<std::string> check_spelling(WebKitWebContext* context,
                                        const std::vector<std::string>& languages);

}  // namespace quillora::shell::gtk

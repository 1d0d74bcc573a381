// The application's own origin: compiled-in pages served on a custom URI scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/config.h"

namespace quillora::shell::gtk {

inline constexpr std::string_view local_scheme = "quillora";
inline constexpr std::string_view local_host = "localhost";

// "index.html" or "/index.html" -> "quillora://localhost/index.html".
std::string local_page_uri(std::string_view page);

// Whether `uri` is on the application's own origin. Decided from the address alone, read
// with the program's own URL parser, as every decision about an address is.
bool is_local_uri(std::string_view uri);

// The page served at `path`, or null.
const LocalPage* find_local_page(const std::vector<LocalPage>& pages, std::string_view path);

// Registers the scheme on `context`; `pages` must outlive the context.
void register_local_pages(WebKitWebContext* context, const std::vector<LocalPage>& pages);

}  // namespace quillora::shell::gtk

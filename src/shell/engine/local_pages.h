// The application's own origin: compiled-in pages on a custom URI scheme, and how their
// addresses are recognised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/config.h"
#include "url/url.h"

namespace quillora::shell {

inline constexpr std::string_view local_scheme = "quillora";
inline constexpr std::string_view local_host = "localhost";

// "index.html" or "/index.html" -> "quillora://localhost/index.html".
std::string local_page_uri(std::string_view page);

// Whether `uri` is on the application's own origin. Decided from the address alone, read
// with the program's own URL parser, as every decision about an address is.
bool is_local_uri(std::string_view uri);
// The same for an address already parsed.
bool is_local_address(const url::Url& address);

// The page served at `path`, or null.
const LocalPage* find_local_page(const std::vector<LocalPage>& pages, std::string_view path);

}  // namespace quillora::shell

// Where the web application lives: the base address fixed at build time and the two pages.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "url/url.h"

namespace quillora {

// The base address (the build setting QUILLORA_URL). Not defined by the program library:
// every executable gets its own definition from quillora_web_address() in CMake.
std::string_view configured_base_address();

// The build setting QUILLORA_SIGN_IN_HOSTS as it was given: an organisation's own sign-in
// hosts, separated by ';' or ','. Defined next to configured_base_address().
std::string_view configured_sign_in_hosts();

inline constexpr std::string_view main_page_path = "/today";
inline constexpr std::string_view overlay_page_path = "/overlay/focus";

// The base text followed by the page path, parsed as an absolute URL. Plain concatenation:
// a base ending in '/' gives "//today".
Result<url::Url> page_address(std::string_view base, std::string_view path);

Result<url::Url> main_address(std::string_view base = configured_base_address());
Result<url::Url> overlay_address(std::string_view base = configured_base_address());

// The start-up failure message for a page address that does not parse:
// "QUILLORA_URL is not a URL: " and the parser's description.
std::string address_failure_message(const Error& parser_error);

}  // namespace quillora

// The navigation rule of `main` and `focus`: the web application's own pages stay in the
// window; every other top-level address leaves it for the system's opener and the window
// stays where it is. Frames are not navigations of the window and load in place.
#pragma once

#include <string_view>

#include "shell/window.h"
#include "url/url.h"

namespace quillora {

// Whether `target` belongs to the web application at `base_address`: same scheme and host,
// byte for byte as the parser serialises them (port, credentials, path, query and fragment
// are not compared), a "blob" address made by such a page, or an "about" address. A "data"
// address never does. The base is parsed afresh on every call; a base that does not parse
// keeps everything in the window.
bool is_quillora(const url::Url& target, std::string_view base_address);

// The same against the configured base address.
bool is_quillora(const url::Url& target);

// The rule of the web-app windows: a top-level navigation stays exactly when is_quillora.
shell::NavigationRule web_app_navigation_rule();

// The rule of `setup`: it shows the app's own pages and nothing else.
shell::NavigationRule local_pages_only_rule();

}  // namespace quillora

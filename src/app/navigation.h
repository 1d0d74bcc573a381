// The navigation rule of `main` and `focus`, as a browser treats a tab: the web
// application's own pages are home; a flow its pages start (a sign-in at an identity
// provider: a redirect, a form, a script's navigation, and the pages it leads to) stays in
// the window as a visit; a link the user follows to another site leaves for the system's
// opener, unless it leads to a sign-in host. Frames are not navigations of the window and
// load in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/window.h"
#include "url/url.h"

namespace quillora {

// Whether `target` belongs to the web application at `base_address`: same scheme and host,
// byte for byte as the parser serialises them (port, credentials, path, query and fragment
// are not compared), or a "blob" address made by such a page. A "data" address never does,
// nor does an "about" one by its address alone: it is whoever made it (see web_app_verdict).
// The base is parsed afresh on every call; a base that does not parse keeps everything in
// the window.
bool is_quillora(const url::Url& target, std::string_view base_address);

// The same against the configured base address.
bool is_quillora(const url::Url& target);

// The hosts of large identity providers' sign-in pages, where a link from the web app
// stays in the window (see navigation.cpp for why each).
const std::vector<std::string>& well_known_sign_in_hosts();

// The build setting QUILLORA_SIGN_IN_HOSTS (hosts separated by ';' or ','), each as the
// parser serialises a host; entries that are no host are left out.
std::vector<std::string> sign_in_hosts_from_setting(std::string_view setting);

// The verdict of the web-app windows for `navigation`, with `base_address` as home and
// links to `sign_in_hosts` (compared exactly) kept as visits. An about: document is home
// only when the web application made it (its inherited origin is the web app's), and a
// visit otherwise: it stays, under the strip.
shell::NavigationVerdict web_app_verdict(const shell::Navigation& navigation,
                                         std::string_view base_address,
                                         const std::vector<std::string>& sign_in_hosts);

// The rule of the web-app windows, with the configured address and sign-in hosts.
shell::NavigationRule web_app_navigation_rule();

// The rule of `setup`: it shows the app's own pages and nothing else.
shell::NavigationRule local_pages_only_rule();

}  // namespace quillora

// Stops top-level navigations off a window's site inside the engine, before any request is
// sent: a content rule list that blocks top-frame documents. Frames are untouched. The
// blocked navigation then fails in the main frame only, which tells top-level navigations
// from frame navigations exactly, and the window hands its address out.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace quillora::shell::gtk {

// The rules for a window that starts at `start`: every top-level http(s) document is
// blocked, except those on the start address's site (same scheme and host, any port, any
// credentials) when the start address is itself a web page.
std::string navigation_filter_rules(const url::Url& start);

// `host` as a content-rule regular expression matching exactly that text.
std::string escape_for_rule(std::string_view host);

// Adds the filter made of `rules` to `content`: the one compiled into `store` under
// `identifier` and the rules' digest by an earlier start, or else a newly compiled one; then
// calls `done` with an empty text, or with why the filter could not be made (the window
// then relies on checking responses, after a request has gone out).
void install_navigation_filter(WebKitUserContentFilterStore* store,
                               WebKitUserContentManager* content, const std::string& identifier,
                               const std::string& rules, std::function<void(std::string)> done);

}  // namespace quillora::shell::gtk

// What each kind of address is to a window, by its scheme: the one list the navigation
// decisions, the pop-ups, the downloads and the program's navigation rule read.
#pragma once

#include "url/url.h"

namespace quillora::shell {

// A web page: http or https. The parser gives such an address a host (it refuses one
// without), so it always has an origin of its own.
bool is_web_page(const url::Url& target);

// A document that takes its origin from whoever made it (about:blank, about:srcdoc): only
// the document can tell whose it is.
bool is_made_by_its_maker(const url::Url& target);

// A blob: address, which names the origin of the page that made it.
bool is_blob(const url::Url& target);

// A document of a web origin that a page can hand the program: a web page, or a blob one
// made. data:, about: and file: documents carry none, nor do the app's own pages.
bool is_of_web_origin(const url::Url& target);

// Kinds that live inside a page and mean nothing anywhere else (about:, data:, blob:,
// javascript:): never handed out.
bool in_page(const url::Url& target);

// Documents a frame may show whoever made them: web pages, data: and blob: documents. Only
// the main frame's are the rule's.
bool frame_may_show(const url::Url& target);

// Addresses the engine would show although no window keeps them: files, the engine's
// resources, the app's own pages and the PDF viewer. They are never loaded unless kept.
bool shown_but_never_loaded(const url::Url& target);

}  // namespace quillora::shell

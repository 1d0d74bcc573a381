#include "shell/gtk/local_pages.h"

#include <algorithm>

#include "shell/gtk/glib_handles.h"
#include "text/ascii.h"
#include "url/url.h"

namespace quillora::shell::gtk {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& pages = *static_cast<const std::vector<LocalPage>*>(data);
  const LocalPage* page = nullptr;
  if (is_local_uri(webkit_uri_scheme_request_get_uri(request)))
    page = find_local_page(pages, webkit_uri_scheme_request_get_path(request));
  if (page == nullptr) {
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s not found",
                                webkit_uri_scheme_request_get_path(request)));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The bytes are compiled in and live as long as the process: no copy, no free.
  auto stream = adopt(g_memory_input_stream_new_from_data(
      page->content.data(), static_cast<gssize>(page->content.size()), nullptr));
  auto response = adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(page->content.size())));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), page->mime_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

std::string local_page_uri(std::string_view page) {
  std::string uri = std::string(local_scheme) + "://" + std::string(local_host);
  if (!page.starts_with('/')) uri += '/';
  uri += page;
  return uri;
}

bool is_local_uri(std::string_view uri) {
  const auto parsed = url::parse(uri);
  // The local scheme is not one the URL standard lower-cases hosts for.
  return parsed && parsed->scheme == local_scheme && parsed->host &&
         text::ascii_lowercase(*parsed->host) == local_host && !parsed->port;
}

const LocalPage* find_local_page(const std::vector<LocalPage>& pages, std::string_view path) {
  auto found = std::ranges::find_if(pages, [&](const LocalPage& page) {
    std::string_view page_path = page.path;
    if (page_path.starts_with('/')) page_path.remove_prefix(1);
    return !path.empty() && path.substr(1) == page_path && path.front() == '/';
  });
  return found == pages.end() ? nullptr : &*found;
}

void register_local_pages(WebKitWebContext* context, const std::vector<LocalPage>& pages) {
  const std::string scheme(local_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                         const_cast<std::vector<LocalPage>*>(&pages), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure: a secure context for its pages. Local: remote pages may not load,
  // frame or link to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

}  // namespace quillora::shell::gtk

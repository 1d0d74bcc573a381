#include "shell/gtk/engine/local_pages.h"

#include "shell/engine/local_pages.h"
#include "shell/gtk/glib/glib_handles.h"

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

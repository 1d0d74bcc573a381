#include "shell/gtk/recovery/load_failure.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace quillora::shell::gtk {

std::optional<LoadFailure> classify_load_error(const GError* error, bool network_available) {
  if (error == nullptr) return std::nullopt;
  const bool network_error = error->domain == G_RESOLVER_ERROR || error->domain == G_IO_ERROR ||
                             error->domain == G_TLS_ERROR || error->domain == WEBKIT_NETWORK_ERROR;
  if (!network_error) return std::nullopt;
  if (error->domain == WEBKIT_NETWORK_ERROR &&
      (error->code == WEBKIT_NETWORK_ERROR_CANCELLED ||
       error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL ||
       error->code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST))
    return std::nullopt;
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) return std::nullopt;

  if (!network_available) return LoadFailure::offline;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::not_found;
  if (error->domain == G_TLS_ERROR) return LoadFailure::certificate;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return LoadFailure::refused;
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailure::timed_out;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return LoadFailure::offline;
      default:
        break;
    }
  }
  return LoadFailure::connection;
}

}  // namespace quillora::shell::gtk

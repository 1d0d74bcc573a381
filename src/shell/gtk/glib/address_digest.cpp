#include "shell/gtk/glib/address_digest.h"

#include <glib.h>

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

AddressDigest digest_of(std::string_view address) {
  GPtr<GChecksum, g_checksum_free> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(address.data()),
                    static_cast<gssize>(address.size()));
  AddressDigest digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  return digest;
}

}  // namespace quillora::shell::gtk

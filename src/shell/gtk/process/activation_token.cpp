#include "shell/gtk/process/activation_token.h"

#include <glib.h>

namespace quillora::shell::gtk {

void adopt_activation_token() {
  const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
  if (token == nullptr) return;
  if (*token != '\0' && g_getenv("DESKTOP_STARTUP_ID") == nullptr)
    g_setenv("DESKTOP_STARTUP_ID", token, TRUE);
  g_unsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace quillora::shell::gtk

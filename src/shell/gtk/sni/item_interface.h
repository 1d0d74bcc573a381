// The org.kde.StatusNotifierItem D-Bus interface as the tray item exports it.
#pragma once

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

inline constexpr const char* item_interface_name = "org.kde.StatusNotifierItem";
inline constexpr const char* item_object_path = "/StatusNotifierItem";

// Parsed anew for each item; the returned node holds exactly one interface.
GDBusNodeInfoPtr item_interface_info();

}  // namespace quillora::shell::gtk

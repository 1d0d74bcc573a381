// Whether the tray host draws an item's label (XAyatanaLabel) beside its icon. The
// protocol has no way to ask, so it is judged by the program that runs the
// StatusNotifierWatcher the item registers with.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace quillora::shell {

// GNOME Shell (its AppIndicator extension runs the watcher) draws the label. KDE Plasma
// (kded5), the Xfce panel and swaybar show the icon alone, as may any host not known here.
// Workaround: GNOME Shell 43 draws XAyatanaLabel, KDE Plasma 5.27, xfce4-panel 4.18 and
// swaybar 1.7 do not, and no host says which; no upstream report found. Remove when hosts
// announce it.
bool host_draws_label(std::string_view watcher_program);

// A process's program name as the kernel keeps it (/proc/PID/comm, at most 15 bytes);
// empty when it cannot be read, as for a process in another PID namespace.
std::string program_name(pid_t pid);

}  // namespace quillora::shell

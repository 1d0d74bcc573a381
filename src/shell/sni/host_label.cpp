#include "shell/sni/host_label.h"

#include <fstream>

namespace quillora::shell {

bool host_draws_label(std::string_view watcher_program) {
  return watcher_program == "gnome-shell";
}

std::string program_name(pid_t pid) {
  if (pid <= 0) return {};
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace quillora::shell

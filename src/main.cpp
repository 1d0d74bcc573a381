// Quillora Desktop on Linux: the program on the GTK/WebKitGTK backend.
#include <cstdio>

#include "app/program.h"
#include "app/restart.h"
#include "app/version_option.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/process/command_line.h"

int main(int argc, char** argv) {
  if (const auto version = quillora::version_option(argc, argv)) {
    std::printf("%s\n", version->c_str());
    return 0;
  }
  quillora::shell::gtk::GtkBackendOptions options;
  options.launcher_action = quillora::shell::launcher_action_argument(argc, argv);
  quillora::StartupOptions startup;
  startup.restored = quillora::restored_windows_argument(argc, argv);
  return quillora::run_program(quillora::shell::gtk::make_gtk_backend(std::move(options)), startup);
}

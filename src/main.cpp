// Quillora Desktop on Linux: the program on the GTK/WebKitGTK backend.
#include <span>

#include "app/program.h"
#include "shell/gtk/command_line.h"
#include "shell/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  const std::span<const char* const> command(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
  quillora::shell::gtk::GtkBackendOptions options;
  options.launcher_action = quillora::shell::gtk::launcher_action_argument(
      command.empty() ? command : command.subspan(1));
  return quillora::run_program(quillora::shell::gtk::make_gtk_backend(std::move(options)));
}

#include "shell/gtk/process/application.h"

#include <utility>

#include "shell/gtk/process/activation_token.h"
#include "shell/gtk/process/launcher_actions.h"
#include "shell/gtk/process/termination_signals.h"

namespace quillora::shell::gtk {

void name_the_process(const std::string& identifier, const std::string& product_name) {
  adopt_activation_token();
  g_set_prgname(identifier.c_str());
  g_set_application_name(product_name.c_str());
}

GObjectPtr<GtkApplication> make_application(
    const std::string& identifier,
    std::initializer_list<const std::vector<std::string>*> action_lists,
    const std::function<void(const std::string& id)>& activated) {
  const char* id = g_application_id_is_valid(identifier.c_str()) ? identifier.c_str() : nullptr;
  auto application = adopt(gtk_application_new(id, G_APPLICATION_DEFAULT_FLAGS));
  for (const auto* actions : action_lists)
    add_launcher_actions(G_APPLICATION(application.get()), *actions, activated);
  return application;
}

int run_application(GApplication* application, const std::vector<std::string>& launcher_actions,
                    const std::optional<std::string>& wanted, const std::string& program_name,
                    std::function<void()> ask_to_end) {
  if (wanted) {
    if (auto forwarded =
            forward_launcher_action(application, launcher_actions, *wanted, program_name))
      return *forwarded;
  }
  const TerminationSignals signals(std::move(ask_to_end));
  return g_application_run(application, 0, nullptr);
}

}  // namespace quillora::shell::gtk

#include "app/program.h"

#include <pthread.h>

#include <optional>
#include <string>

#include "app/commands.h"
#include "app/fatal.h"
#include "app/menu_actions.h"
#include "app/packaged_config.h"
#include "app/saving.h"
#include "app/startup.h"

namespace quillora {
namespace {

constexpr std::size_t configuration_stack_size = 8 * 1024 * 1024;

struct ConfigurationJob {
  std::optional<Result<shell::Config>> result;
};

void* build_configuration(void* job) {
  static_cast<ConfigurationJob*>(job)->result = packaged_config();
  return nullptr;
}

shell::Config configuration_on_large_stack() {
  ConfigurationJob job;
  pthread_attr_t attributes;
  bool started = pthread_attr_init(&attributes) == 0;
  pthread_t thread{};
  if (started) {
    started = pthread_attr_setstacksize(&attributes, configuration_stack_size) == 0 &&
              pthread_create(&thread, &attributes, build_configuration, &job) == 0;
    pthread_attr_destroy(&attributes);
  }
  if (!started) stop_process("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    const std::string why = job.result ? job.result->error().message : "no result";
    stop_process("error while building the packaged configuration: " + why);
  }
  return **std::move(job.result);
}

}  // namespace

int run_program(std::shared_ptr<shell::Backend> backend, StartupOptions options) {
  // Outlives the main loop; the handlers reach it by reference and hold no handle to the
  // shell, which keeps them.
  ProgramState state;
  state.options = options;
  return run_program(std::move(backend), state);
}

int run_program(std::shared_ptr<shell::Backend> backend, ProgramState& state) {
  shell::Config config = configuration_on_large_stack();
  shell::Builder builder(backend);
  builder
      .invoke_handler([&state](const shell::App& app, shell::Invoke& call) {
        return handle_command(state, app, call);
      })
      .setup([&state](shell::App& app) { return start_up(app, state); })
      .on_menu_event([&state](const shell::App& app, const shell::MenuEvent& event) {
        on_menu_event(state, app, event);
      });

  auto app = builder.build(std::move(config));
  if (!app) stop_process("error while building Quillora Desktop: " + app.error().message);
  const int status = shell::run(*app, on_run_event);
  // Quit, SIGTERM and SIGINT all end the loop: the newest record reaches the disk before
  // the process ends, so no change the user saw is lost, unless the disk refuses it for a
  // few seconds more; then the user hears what was not saved.
  if (state.writer) finish_saving(*state.writer);
  return status;
}

}  // namespace quillora

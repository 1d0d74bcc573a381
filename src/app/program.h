// The program's entry on a shell backend.
#pragma once

#include <memory>

#include "app/program_state.h"
#include "shell/backend.h"

namespace quillora {

// Builds the packaged configuration on a thread with an 8 MiB stack, registers the
// command handler, the start-up step and the menu-event listener, builds the
// application and runs it until an exit request with a code goes through; returns
// that code. Start-up failures stop the process (see app/fatal.h).
int run_program(std::shared_ptr<shell::Backend> backend, StartupOptions options = {});

// The same on a state the caller keeps (a test that watches the focus service); it must
// outlive the call.
int run_program(std::shared_ptr<shell::Backend> backend, ProgramState& state);

}  // namespace quillora

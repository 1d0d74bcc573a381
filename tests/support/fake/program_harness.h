// Runs the whole program on the in-memory shell, on its own thread, with a private
// configuration directory; ends it afterwards.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/program_state.h"
#include "focus/focus.h"
#include "support/fake/fake_backend.h"

namespace quillora::fake {

class ProgramHarness {
 public:
  ProgramHarness();
  ~ProgramHarness();
  ProgramHarness(const ProgramHarness&) = delete;
  ProgramHarness& operator=(const ProgramHarness&) = delete;

  FakeBackend& shell() { return *backend_; }
  // What the running program owns: its focus service, once started.
  ProgramState& state() { return state_; }
  std::shared_ptr<FakeBackend> backend() { return backend_; }
  // A scratch directory that is removed afterwards.
  const std::filesystem::path& root() const { return root_; }
  // What the shell answers as the app's configuration directory (not created).
  std::filesystem::path config_dir() const;
  std::filesystem::path focus_file() const;

  void write_focus_file(std::string_view text) const;
  void write_focus(const focus::Focus& focus) const;
  std::optional<std::string> read_focus_file() const;
  // The record in the focus file, or nothing when there is no readable one.
  std::optional<focus::Focus> focus_on_disk() const;

  // Starts the program and waits until its start-up step has returned. Its timers fire
  // only when a test lets the shell's time pass (FakeBackend::advance).
  void start();
  // Whether the focus file comes to hold `expected`: the writer saves off the main thread.
  bool saved(const focus::Focus& expected) const;
  // Waits for the program to return from its run loop and gives its exit status.
  int wait_for_exit();

 private:
  std::filesystem::path root_;
  std::shared_ptr<FakeBackend> backend_;
  ProgramState state_;
  std::thread program_;
  std::optional<int> exit_status_;
};

// Polls `condition` until it holds or `bound` has passed; for results that background
// threads produce at some point, never for timing.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds bound = std::chrono::seconds(10));

}  // namespace quillora::fake

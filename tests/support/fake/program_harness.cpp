#include "support/fake/program_harness.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "app/program.h"
#include "focus/file.h"
#include "focus/json.h"

namespace quillora::fake {
namespace {

std::filesystem::path make_scratch_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillora-program-XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  return buffer.data();
}

}  // namespace

ProgramHarness::ProgramHarness()
    : root_(make_scratch_directory()), backend_(FakeBackend::create()) {
  backend_->set_config_dir(config_dir());
}

ProgramHarness::~ProgramHarness() {
  backend_->stop_loop();
  if (program_.joinable()) program_.join();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path ProgramHarness::config_dir() const {
  return root_ / "config" / "app.quillora.desktop";
}

std::filesystem::path ProgramHarness::focus_file() const {
  return config_dir() / focus::file_name;
}

void ProgramHarness::write_focus_file(std::string_view text) const {
  std::filesystem::create_directories(config_dir());
  std::ofstream out(focus_file(), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ProgramHarness::write_focus(const focus::Focus& focus) const {
  write_focus_file(focus::to_file_json(focus));
}

std::optional<std::string> ProgramHarness::read_focus_file() const {
  std::ifstream in(focus_file(), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<focus::Focus> ProgramHarness::focus_on_disk() const {
  const auto text = read_focus_file();
  if (!text) return std::nullopt;
  return focus::parse_focus_json(*text);
}

void ProgramHarness::start() {
  program_ = std::thread([this] { exit_status_ = run_program(backend_, state_); });
  backend_->wait_until_started();
}

bool ProgramHarness::saved(const focus::Focus& expected) const {
  return eventually([&] { return focus_on_disk() == expected; });
}

int ProgramHarness::wait_for_exit() {
  if (program_.joinable()) program_.join();
  return exit_status_.value_or(-1);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quillora::fake

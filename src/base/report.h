// Lines for the user's session log, standard error: each after the program's name, as
// command-line programs write them, since a whole session's programs share one log. The
// name comes from the identity the program is built with; no layer below it knows it.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quillora {

// "program: line" and a new line, in one write, so lines from threads do not interleave.
inline void report(std::string_view program, std::string_view line) {
  std::string whole;
  whole.reserve(program.size() + line.size() + 3);
  whole.append(program).append(": ").append(line).append("\n");
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

// Writes a line the first time its cause comes up and nothing after, so a page or a disk
// that keeps failing fills no log. Safe from any thread.
class ReportOnce {
 public:
  using Write = std::function<void(const std::string& line)>;

  // To standard error, after `program`.
  explicit ReportOnce(std::string program)
      : write_([program = std::move(program)](const std::string& line) { report(program, line); }) {
  }
  // To `write`, which adds what it needs; an empty one writes nothing.
  explicit ReportOnce(Write write) : write_(std::move(write)) {}

  // Writes `line` unless `cause` has been reported before; true when it was written.
  bool operator()(std::string_view cause, const std::string& line) {
    {
      const std::lock_guard lock(mutex_);
      if (!reported_.emplace(cause).second) return false;
    }
    if (write_) write_(line);
    return true;
  }
  // A line that is its own cause.
  bool operator()(const std::string& line) { return (*this)(line, line); }

 private:
  Write write_;
  std::mutex mutex_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace quillora

// The path this process was started from, read from /proc/self/exe. After an upgrade the
// kernel marks the old file " (deleted)", and the name holds the new program.
#pragma once

#include <string>

namespace quillora::upgrade {

// Empty when it cannot be read.
std::string own_program_path();

}  // namespace quillora::upgrade

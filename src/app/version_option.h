// `--version`: what a package manager's user, or a script after an upgrade, asks of the
// program installed, without starting it.
#pragma once

#include <optional>
#include <string>

namespace quillora {

// "quillora-desktop 0.4.0" when `--version` is among main's arguments (argv[0] excluded).
std::optional<std::string> version_option(int argc, const char* const* argv);

}  // namespace quillora

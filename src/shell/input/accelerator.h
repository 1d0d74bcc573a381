// Menu entries' keys as the program writes them ("CmdOrCtrl+Shift+E"), read once, so that
// the tray menu and a window's key presses go by the same reading.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillora::shell {

// As on Linux: "CmdOrCtrl" is Control, and the Command key is the Super key.
enum class Modifier { control, alt, shift, super };

struct Accelerator {
  std::vector<Modifier> modifiers;  // in the order written, each once
  std::string key;                  // the X key name: "E", "1", "F4", "Return", "plus"
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// A menu's accelerators, by the id of the entry each belongs to.
using MenuAccelerators = std::map<std::string, Accelerator, std::less<>>;

// Modifiers and a key, joined by "+", the names in any case. Empty parts, unknown
// modifiers, repeated modifiers and a missing or unknown key are refused.
Result<Accelerator> parse_accelerator(std::string_view text);

// The name GTK and dbusmenu give the modifier: "Control", "Alt", "Shift", "Super".
std::string_view modifier_name(Modifier modifier);

}  // namespace quillora::shell

// The page `main` and `focus` show in place of the engine's error text when the web app
// cannot be reached: why, in plain words, the window's address, and "Try again"; and,
// in the same look, when their page kept stopping: "Quillora stopped unexpectedly" and
// "Reload".
#pragma once

#include <string>
#include <string_view>

#include "shell/window.h"

namespace quillora {

// What the page says about `failure`, in one or two sentences.
std::string_view unreachable_reason(shell::LoadFailure failure);

// The page for `failure`; "Try again" loads `app_url`, adding no history entry.
std::string unreachable_page(shell::LoadFailure failure, std::string_view app_url);

}  // namespace quillora

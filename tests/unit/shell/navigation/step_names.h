// Names of navigation steps for the tests' failure messages.
#pragma once

#include "shell/navigation/navigation_step.h"

namespace quillora::shell {

inline const char* name(NavigationStep step) {
  switch (step) {
    case NavigationStep::load:
      return "load";
    case NavigationStep::try_load:
      return "try_load";
    case NavigationStep::hand_out:
      return "hand_out";
    case NavigationStep::refuse:
      return "refuse";
  }
  return "?";
}

}  // namespace quillora::shell

#include "shell/navigation/navigation_step.h"

#include "shell/navigation/schemes.h"

namespace quillora::shell {

NavigationStep first_step(const url::Url& target, bool kept, bool user_asked) {
  if (kept) return NavigationStep::load;
  if (frame_may_show(target)) return NavigationStep::load;
  if (in_page(target)) return NavigationStep::refuse;
  if (shown_but_never_loaded(target)) return NavigationStep::hand_out;
  // Which frame asked matters only without the user: a page's own attempt counts only when
  // it is the main frame's, which its failure tells.
  return user_asked ? NavigationStep::hand_out : NavigationStep::try_load;
}

}  // namespace quillora::shell

#include "shell/navigation/navigation_step.h"

#include <array>
#include <string_view>

#include "shell/engine/local_pages.h"

namespace quillora::shell {
namespace {

template <std::size_t N>
bool one_of(std::string_view scheme, const std::array<std::string_view, N>& schemes) {
  for (const auto candidate : schemes)
    if (scheme == candidate) return true;
  return false;
}

// Schemes the engine would show in a window although the window does not keep them.
constexpr std::array<std::string_view, 4> shown_but_never_loaded = {
    "file", "resource", local_scheme, "webkit-pdfjs-viewer"};
constexpr std::array<std::string_view, 4> in_page_schemes = {"about", "data", "blob", "javascript"};
// Documents a frame may show whoever made them; only the main frame's are the rule's.
constexpr std::array<std::string_view, 4> frame_documents = {"http", "https", "data", "blob"};

}  // namespace

bool in_page(const url::Url& target) {
  return one_of(target.scheme, in_page_schemes);
}

NavigationStep first_step(const url::Url& target, bool kept, bool user_gesture) {
  if (kept) return NavigationStep::load;
  if (one_of(target.scheme, frame_documents)) return NavigationStep::load;
  if (in_page(target)) return NavigationStep::refuse;
  if (one_of(target.scheme, shown_but_never_loaded)) return NavigationStep::hand_out;
  return user_gesture ? NavigationStep::hand_out : NavigationStep::try_load;
}

}  // namespace quillora::shell

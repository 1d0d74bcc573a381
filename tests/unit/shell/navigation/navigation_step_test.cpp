#include "shell/navigation/navigation_step.h"

#include <gtest/gtest.h>

#include "unit/shell/navigation/step_names.h"

namespace quillora::shell {
namespace {

// The step for every kind of address, with and without the user asking: a wrong step
// either loads what a window must never show or drops what the user asked to open.
TEST(NavigationStep, FirstStepForEachKindOfAddress) {
  struct Case {
    const char* target;
    bool kept;
    NavigationStep without_gesture;
    NavigationStep with_gesture;
  };
  using enum NavigationStep;
  const Case cases[] = {
      // What the window keeps loads, whatever its scheme.
      {"https://app.quillora.test/today", true, load, load},
      {"quillora://localhost/index.html", true, load, load},
      {"mailto:someone@example.com", true, load, load},
      // Web pages load: frames show them in place, the filter stops top-level ones.
      {"https://elsewhere.example/", false, load, load},
      {"http://127.0.0.1:8000/x", false, load, load},
      {"HTTPS://Elsewhere.Example/", false, load, load},
      // data: and blob: documents load, as a frame shows them in place; the main frame's
      // are refused at their response.
      {"data:text/html,<p>hi</p>", false, load, load},
      {"blob:https://elsewhere.example/0b6f1c1e-5d2a-4a3e-9b1f-2b2d2f8a1c3d", false, load, load},
      // Other in-page kinds are neither loaded nor handed out.
      {"about:blank", false, refuse, refuse},
      {"about:srcdoc", false, refuse, refuse},
      {"javascript:alert(1)", false, refuse, refuse},
      // The engine could show these, so they must never be loaded, not even tried.
      {"file:///etc/passwd", false, hand_out, hand_out},
      {"FILE:///home/user/notes.txt", false, hand_out, hand_out},
      {"resource:///org/gtk/libgtk/icons/x.png", false, hand_out, hand_out},
      {"quillora://localhost/index.html", false, hand_out, hand_out},
      {"quillora://evil.example/index.html", false, hand_out, hand_out},
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html", false, hand_out, hand_out},
      // Other schemes: handed out when the user asked, otherwise left to fail harmlessly.
      {"mailto:someone@example.com", false, try_load, hand_out},
      {"tel:+15551234567", false, try_load, hand_out},
      {"steam://run/440", false, try_load, hand_out},
      {"smb://server/share", false, try_load, hand_out},
  };
  for (const auto& c : cases) {
    const auto target = url::parse(c.target);
    ASSERT_TRUE(target) << c.target;
    EXPECT_STREQ(name(first_step(*target, c.kept, false)), name(c.without_gesture))
        << c.target << (c.kept ? " (kept)" : "");
    EXPECT_STREQ(name(first_step(*target, c.kept, true)), name(c.with_gesture))
        << c.target << (c.kept ? " (kept)" : "") << " with a user gesture";
  }
}

}  // namespace
}  // namespace quillora::shell

// Which links the user follows in the window's top-level document. WebKitGTK does not say
// whether a navigation it asks about is the main frame's or a frame's; a link that would
// leave the window must be stopped before any request goes out, and only if it is the
// main frame's. A script in a world of our own, in every frame, tells us on each click on
// a link whether the link's target is the top-level document; the click reaches us before
// the engine asks about the navigation it starts. Main thread only.
// Workaround: WebKitGTK 2.50 says of no navigation action whether it is the main frame's;
// https://bugs.webkit.org/show_bug.cgi?id=315275 (not merged). Remove when
// webkit_navigation_action_is_for_main_frame ships; decide_navigation can ask it then.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk/glib/address_digest.h"
#include "shell/gtk/glib/glib_handles.h"
#include "shell/navigation/recent_by_address.h"

namespace quillora::shell::gtk {

// The script message handler the link script posts to.
inline constexpr std::string_view link_click_handler_name = "quillora-link";

// The longest link address reported. Sign-in links carry state, but a link the user
// follows is not megabytes long; a longer one is judged only at its response.
inline constexpr std::size_t max_followed_link_bytes = 64 * 1024;

// Posts {href, top} for every click of the user's on a link (a, area, SVG a) in the frame
// it runs in; `top` says the link's target is the top-level document.
std::string link_click_script();

// The clicks of the last moments. A click whose navigation never came (the page cancelled
// it) is forgotten after `lifetime`, so that a later navigation to the same address is
// not taken for it.
class FollowedLinks {
 public:
  static constexpr std::chrono::milliseconds lifetime{2000};
  using Clock = std::chrono::steady_clock;

  void clicked(std::string_view href, bool top_level, Clock::time_point now);
  // Whether the newest click on a link to `href` navigates the top-level document;
  // nothing when no click on such a link came within the lifetime.
  std::optional<bool> take(std::string_view href, Clock::time_point now);

 private:
  struct Click {
    bool top_level = false;
    Clock::time_point at;
  };
  RecentByAddress<Click, 8> clicks_{digest_of};
};

class LinkClicks {
 public:
  // Adds the script and its handler, in script world `world`, to `content`.
  LinkClicks(WebKitUserContentManager* content, const char* world);
  ~LinkClicks();
  LinkClicks(const LinkClicks&) = delete;
  LinkClicks& operator=(const LinkClicks&) = delete;

  // See FollowedLinks::take; `href` as the engine's request names it.
  std::optional<bool> take(std::string_view href) {
    return followed_.take(href, FollowedLinks::Clock::now());
  }

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

  GObjectPtr<WebKitUserContentManager> content_;
  std::string world_;
  FollowedLinks followed_;
};

}  // namespace quillora::shell::gtk

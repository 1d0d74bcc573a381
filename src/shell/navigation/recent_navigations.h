// What one view's engine said of its recent navigations and responses, by address: the one
// record that navigation (which verdict the rule gave an action, for its response or
// failure) and downloads (which gesture started a request, and whether its response was a
// frame's, which the download itself does not tell) both read. It is fed once per policy
// decision, by the view's navigation; the window makes it and hands it to both. Addresses
// are kept as digests: a page decides how long they are. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

#include "shell/address_digest.h"
#include "shell/window.h"

namespace quillora::shell {

// What the rule said of a navigation action that was let load.
struct ActionVerdict {
  NavigationKind kind = NavigationKind::script;
  NavigationVerdict where = NavigationVerdict::home;
};

// A noted verdict, with the gesture of the action it was given to.
struct NotedVerdict {
  ActionVerdict verdict;
  bool user_gesture = false;
};

// What a download that may start from a request later is judged by.
struct RequestFacts {
  bool user_gesture = false;
  bool from_frame = false;  // a frame's response (not the top-level document's)
};

class RecentNavigations {
 public:
  // Enough for the requests in flight at once; older ones drop out.
  static constexpr std::size_t capacity = 32;

  explicit RecentNavigations(DigestOf digest_of) : digest_of_(digest_of) {}

  // A navigation action for `uri`, as the engine names it. `decided`: the rule's verdict,
  // when the action was let load; it replaces any verdict noted for the address before.
  void navigated(std::string_view uri, bool user_gesture, std::optional<ActionVerdict> decided);
  // A response arrived for `uri`: it marks the newest request for it (or a new one, when no
  // navigation was seen for it: a redirect's end, say). The main frame's response settles
  // the navigation: its noted verdict is returned and forgotten.
  std::optional<NotedVerdict> responded(std::string_view uri, bool main_frame);
  // The verdict noted for `uri`, forgotten: its navigation failed.
  std::optional<NotedVerdict> take_verdict(std::string_view uri);
  // The verdict noted for `uri`, still awaiting its response.
  std::optional<NotedVerdict> verdict(std::string_view uri) const;
  // The facts about the newest request for `uri`, which is then forgotten: a download
  // started from it. Defaults (no gesture, top-level) for an address never seen.
  RequestFacts take(std::string_view uri);

 private:
  struct Entry {
    AddressDigest uri;
    RequestFacts facts;
    std::optional<ActionVerdict> decided;
  };
  using Entries = std::deque<Entry>;  // oldest first

  std::optional<AddressDigest> key(std::string_view uri) const;
  void add(const AddressDigest& key, Entry entry);
  // The newest entry for `key`, or the one holding its verdict; end() if none.
  Entries::iterator newest(const AddressDigest& key);
  Entries::iterator with_verdict(const AddressDigest& key);
  Entries::const_iterator with_verdict(const AddressDigest& key) const;

  DigestOf digest_of_;
  Entries entries_;
};

}  // namespace quillora::shell

#include "shell/navigation/recent_navigations.h"

#include <algorithm>
#include <iterator>

#include "url/url.h"

namespace quillora::shell {
namespace {

template <typename Entries, typename Match>
auto newest_where(Entries& entries, Match match) {
  const auto found = std::ranges::find_if(entries.rbegin(), entries.rend(), match);
  return found == entries.rend() ? entries.end() : std::prev(found.base());
}

}  // namespace

std::optional<AddressDigest> RecentNavigations::key(std::string_view uri) const {
  // An address no window would load starts nothing.
  if (uri.size() > url::max_address_bytes) return std::nullopt;
  return digest_of_(uri);
}

void RecentNavigations::add(const AddressDigest& key, Entry entry) {
  entry.uri = key;
  if (entries_.size() == capacity) entries_.pop_front();
  entries_.push_back(entry);
}

RecentNavigations::Entries::iterator RecentNavigations::newest(const AddressDigest& key) {
  return newest_where(entries_, [&key](const Entry& entry) { return entry.uri == key; });
}

RecentNavigations::Entries::iterator RecentNavigations::with_verdict(const AddressDigest& key) {
  return newest_where(entries_, [&key](const Entry& entry) {
    return entry.uri == key && entry.decided.has_value();
  });
}

RecentNavigations::Entries::const_iterator RecentNavigations::with_verdict(
    const AddressDigest& key) const {
  return newest_where(entries_, [&key](const Entry& entry) {
    return entry.uri == key && entry.decided.has_value();
  });
}

void RecentNavigations::navigated(std::string_view uri, bool user_gesture,
                                  std::optional<ActionVerdict> decided) {
  const auto digest = key(uri);
  if (!digest) return;
  // Only the address's latest verdict counts: a script may navigate there again meanwhile.
  if (decided) {
    for (Entry& entry : entries_)
      if (entry.uri == *digest) entry.decided.reset();
  }
  add(*digest, Entry{.uri = {}, .facts = {.user_gesture = user_gesture}, .decided = decided});
}

std::optional<NotedVerdict> RecentNavigations::responded(std::string_view uri, bool main_frame) {
  const auto digest = key(uri);
  if (!digest) return std::nullopt;
  if (const auto entry = newest(*digest); entry != entries_.end())
    entry->facts.from_frame = !main_frame;
  else
    add(*digest, Entry{.uri = {}, .facts = {.from_frame = !main_frame}, .decided = {}});
  if (!main_frame) return std::nullopt;
  return take_verdict(uri);
}

std::optional<NotedVerdict> RecentNavigations::take_verdict(std::string_view uri) {
  const auto digest = key(uri);
  if (!digest) return std::nullopt;
  const auto entry = with_verdict(*digest);
  if (entry == entries_.end()) return std::nullopt;
  const NotedVerdict noted{.verdict = *entry->decided, .user_gesture = entry->facts.user_gesture};
  entry->decided.reset();
  return noted;
}

std::optional<NotedVerdict> RecentNavigations::verdict(std::string_view uri) const {
  const auto digest = key(uri);
  if (!digest) return std::nullopt;
  const auto entry = with_verdict(*digest);
  if (entry == entries_.end()) return std::nullopt;
  return NotedVerdict{.verdict = *entry->decided, .user_gesture = entry->facts.user_gesture};
}

RequestFacts RecentNavigations::take(std::string_view uri) {
  const auto digest = key(uri);
  if (!digest) return {};
  const auto entry = newest(*digest);
  if (entry == entries_.end()) return {};
  const RequestFacts facts = entry->facts;
  entries_.erase(entry);
  return facts;
}

}  // namespace quillora::shell

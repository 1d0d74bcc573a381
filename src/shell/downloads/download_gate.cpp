#include "shell/downloads/download_gate.h"

#include <algorithm>
#include <utility>

#include "url/url.h"

namespace quillora::shell {

std::string_view describe(DownloadRefusal refusal) {
  switch (refusal) {
    case DownloadRefusal::other_site:
      return "of another site";
    case DownloadRefusal::from_frame:
      return "from a frame";
    case DownloadRefusal::too_many:
      return "beyond the downloads running at once";
    case DownloadRefusal::no_gesture:
      return "started without a click since the last one";
    case DownloadRefusal::visiting:
      return "while the window shows another site";
  }
  return "refused";
}

bool of_own_origin(std::string_view download_uri, std::string_view page_uri) {
  const auto download = url::parse(download_uri);
  const auto page = url::parse(page_uri);
  if (!download || !page) return false;
  if (download->scheme != "http" && download->scheme != "https" && download->scheme != "blob")
    return false;
  const std::string origin = url::api::origin(*download);
  return origin != "null" && origin == url::api::origin(*page);
}

bool GestureAllowance::admit(bool user_gesture) {
  if (user_gesture) return true;
  return std::exchange(spare_, false);
}

std::deque<RecentRequests::Entry>::iterator RecentRequests::newest(std::string_view uri) {
  if (uri.size() > url::max_address_bytes) return entries_.end();
  const AddressDigest key = digest_of_(uri);
  const auto found = std::ranges::find_if(entries_.rbegin(), entries_.rend(),
                                          [&](const Entry& entry) { return entry.uri == key; });
  return found == entries_.rend() ? entries_.end() : std::prev(found.base());
}

void RecentRequests::add(std::string_view uri, RequestFacts facts) {
  // An address no window would load starts no download.
  if (uri.size() > url::max_address_bytes) return;
  if (entries_.size() == capacity) entries_.pop_front();
  entries_.push_back(Entry{digest_of_(uri), facts});
}

void RecentRequests::navigated(std::string_view uri, bool user_gesture) {
  add(uri, RequestFacts{.user_gesture = user_gesture});
}

void RecentRequests::responded(std::string_view uri, bool main_frame) {
  if (const auto entry = newest(uri); entry != entries_.end()) {
    entry->facts.from_frame = !main_frame;
    return;
  }
  // A response without a navigation seen for it (a redirect's end, say).
  add(uri, RequestFacts{.from_frame = !main_frame});
}

RequestFacts RecentRequests::take(std::string_view uri) {
  const auto found = newest(uri);
  if (found == entries_.end()) return {};
  const RequestFacts facts = found->facts;
  entries_.erase(found);
  return facts;
}

std::optional<DownloadRefusal> refuse_download(std::string_view uri, std::string_view page_uri,
                                               RequestFacts facts, std::size_t running,
                                               GestureAllowance& allowance) {
  if (!of_own_origin(uri, page_uri)) return DownloadRefusal::other_site;
  if (facts.from_frame) return DownloadRefusal::from_frame;
  if (running >= max_running_downloads) return DownloadRefusal::too_many;
  if (!allowance.admit(facts.user_gesture)) return DownloadRefusal::no_gesture;
  return std::nullopt;
}

}  // namespace quillora::shell

#include "shell/downloads/download_gate.h"

#include <utility>

#include "shell/navigation/schemes.h"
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
  if (!is_of_web_origin(*download)) return false;
  const std::string origin = url::api::origin(*download);
  return origin != "null" && origin == url::api::origin(*page);
}

bool GestureAllowance::admit(bool user_gesture) {
  if (user_gesture) return true;
  return std::exchange(spare_, false);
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

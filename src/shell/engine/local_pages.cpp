#include "shell/engine/local_pages.h"

#include <algorithm>

#include "text/ascii.h"
#include "url/url.h"

namespace quillora::shell {

std::string local_page_uri(std::string_view page) {
  std::string uri = std::string(local_scheme) + "://" + std::string(local_host);
  if (!page.starts_with('/')) uri += '/';
  uri += page;
  return uri;
}

bool is_local_uri(std::string_view uri) {
  const auto parsed = url::parse(uri);
  return parsed && is_local_address(*parsed);
}

bool is_local_address(const url::Url& address) {
  // The local scheme is not one the URL standard lower-cases hosts for.
  return address.scheme == local_scheme && address.host &&
         text::ascii_lowercase(*address.host) == local_host && !address.port;
}

const LocalPage* find_local_page(const std::vector<LocalPage>& pages, std::string_view path) {
  auto found = std::ranges::find_if(pages, [&](const LocalPage& page) {
    std::string_view page_path = page.path;
    if (page_path.starts_with('/')) page_path.remove_prefix(1);
    return !path.empty() && path.substr(1) == page_path && path.front() == '/';
  });
  return found == pages.end() ? nullptr : &*found;
}

}  // namespace quillora::shell

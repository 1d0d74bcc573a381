#include "url/origin.h"

namespace quillora::url {

std::optional<Origin> origin_of(const Url& url) {
  if (!url.host || url.host->empty()) return std::nullopt;
  return Origin{.scheme = url.scheme, .host = *url.host, .port = url.port};
}

std::optional<Origin> origin_of(std::string_view address) {
  const auto parsed = parse(address);
  return parsed ? origin_of(*parsed) : std::nullopt;
}

std::string serialise(const Origin& origin) {
  std::string text = origin.scheme + "://" + origin.host;
  if (origin.port) text += ":" + std::to_string(*origin.port);
  return text;
}

bool same_origin(const Url& a, const Url& b) {
  const auto first = origin_of(a);
  return first && first == origin_of(b);
}

bool same_origin(std::string_view a, std::string_view b) {
  const auto first = origin_of(a);
  return first && first == origin_of(b);
}

bool same_site(const Url& a, const Url& b) {
  const auto first = origin_of(a);
  const auto second = origin_of(b);
  return first && second && first->scheme == second->scheme && first->host == second->host;
}

}  // namespace quillora::url

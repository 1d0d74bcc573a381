#include "url/origin.h"
#include "url/record.h"
#include "url/url.h"

namespace quillora::url::api {

std::string protocol(const Url& url) {
  return url.scheme + ":";
}

std::string host(const Url& url) {
  if (!url.host) return "";
  if (!url.port) return *url.host;
  return *url.host + ":" + std::to_string(*url.port);
}

std::string hostname(const Url& url) {
  return url.host.value_or("");
}

std::string port(const Url& url) {
  return url.port ? std::to_string(*url.port) : "";
}

std::string pathname(const Url& url) {
  return url.path;
}

std::string search(const Url& url) {
  return url.query && !url.query->empty() ? "?" + *url.query : "";
}

std::string hash(const Url& url) {
  return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
}

std::string origin(const Url& url) {
  if (url.scheme == "blob") {
    // A blob URL's origin is that of the http(s) URL in its path.
    auto inner = parse(url.path);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return origin(*inner);
    return "null";
  }
  // Other schemes' origins are opaque on the web, though the program gives them a tuple.
  if (url.scheme == "file" || !detail::is_special_scheme(url.scheme)) return "null";
  const auto tuple = origin_of(url);
  return tuple ? serialise(*tuple) : "null";
}

}  // namespace quillora::url::api

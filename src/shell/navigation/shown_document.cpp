#include "shell/navigation/shown_document.h"

#include "url/url.h"

namespace quillora::shell {

std::string site_name(const ShownDocument& document) {
  if (const auto origin = url::parse(document.origin); origin && origin->host) return *origin->host;
  return document.uri;
}

}  // namespace quillora::shell

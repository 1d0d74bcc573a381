// The URL parser on any bytes, alone and against a base: no crash, and a parsed URL's
// serialisation parses to the same record and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

namespace {

using quillora::url::Url;

void check_round_trip(const Url& url) {
  const auto again = quillora::url::parse(url.href);
  if (!again || *again != url) std::abort();
  if (again->href != url.href) std::abort();
  // The web's getters must not trip over any record the parser builds.
  (void)quillora::url::api::origin(url);
  (void)quillora::url::api::host(url);
  (void)quillora::url::api::search(url);
  (void)quillora::url::api::hash(url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto url = quillora::url::parse(input)) check_round_trip(*url);

  // Relative references as pages and redirects give them, against the web app's address.
  static const Url base = *quillora::url::parse("https://app.quillora.test/today/list?q=1#top");
  if (const auto url = quillora::url::parse(input, &base)) check_round_trip(*url);
  return 0;
}

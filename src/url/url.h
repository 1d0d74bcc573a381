// A URL parser following the WHATWG URL Standard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillora::url {

// A parsed URL. Components are as the standard's API getters define them, except
// that `scheme` carries no trailing ':' and `query`/`fragment` carry no leading '?'/'#'
// (absent when null). `host` is the serialised host (IPv6 in brackets); absent when null.
struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::string path;  // serialised path ("/a/b", or the opaque path)
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  std::string href;  // the whole serialised URL

  bool has_opaque_path = false;
  friend bool operator==(const Url&, const Url&) = default;
};

// The longest address taken, in bytes. Browsers refuse longer ones (Chromium at 2 MiB),
// and every address a page names is copied, parsed and remembered on its way through the
// program: past this a page could make it hold what it likes.
inline constexpr std::size_t max_address_bytes = std::size_t{2} * 1024 * 1024;

// Parses `input` (UTF-8) against an optional base; the error says briefly why it failed.
// Input longer than max_address_bytes is refused unread, as is an address that would be.
Result<Url> parse(std::string_view input, const Url* base = nullptr);

// The getters of the standard's URL object, for code that needs the web's view of a URL.
namespace api {
std::string protocol(const Url& url);  // "https:"
std::string host(const Url& url);      // host, and ":port" when there is a port
std::string hostname(const Url& url);
std::string port(const Url& url);
std::string pathname(const Url& url);
std::string search(const Url& url);  // "" or "?query"
std::string hash(const Url& url);    // "" or "#fragment"
std::string origin(const Url& url);  // "scheme://host[:port]", or "null" for opaque origins
}  // namespace api

}  // namespace quillora::url

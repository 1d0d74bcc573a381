// Origins and sites: the one place the program decides whether two addresses belong
// together. Hosts compare byte for byte as the parser serialises them, so case, default
// ports, IPv4 and IPv6 spellings and internationalised names are already settled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace quillora::url {

// The scheme, host and port of an address with a non-empty host, whatever its scheme: the
// app's own pages share one this way although the web gives their scheme no such origin.
struct Origin {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// Nothing for an address without a host ("about:", "data:", "file:///x", "mailto:").
std::optional<Origin> origin_of(const Url& url);
std::optional<Origin> origin_of(std::string_view address);

// "scheme://host[:port]".
std::string serialise(const Origin& origin);

// Same scheme, host and port, both having a host; addresses that do not parse or have no
// host share their origin with nothing, not even themselves.
bool same_origin(const Url& a, const Url& b);
bool same_origin(std::string_view a, std::string_view b);

// Same scheme and host, both having one; ports, credentials and paths are not compared.
bool same_site(const Url& a, const Url& b);

}  // namespace quillora::url

#include "app/navigation.h"

#include "app/address.h"

namespace quillora {
namespace {

// An empty host, as in "file:///path", counts as no host: it names no web application.
bool has_host(const url::Url& url) {
  return url.host.has_value() && !url.host->empty();
}

}  // namespace

bool is_quillora(const url::Url& target, std::string_view base_address) {
  const auto base = url::parse(base_address);
  if (!base) return true;
  if (target.scheme == "data" || target.scheme == "blob" || target.scheme == "about") return true;
  if (!has_host(target) || !has_host(*base)) return false;
  if (target.scheme != base->scheme) return false;
  return *target.host == *base->host;
}

bool is_quillora(const url::Url& target) {
  return is_quillora(target, configured_base_address());
}

shell::NavigationRule web_app_navigation_rule() {
  return [](const shell::Navigation& navigation) { return is_quillora(navigation.target); };
}

shell::NavigationRule local_pages_only_rule() {
  return [](const shell::Navigation& navigation) { return navigation.local_page; };
}

}  // namespace quillora

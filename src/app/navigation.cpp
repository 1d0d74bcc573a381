#include "app/navigation.h"

#include "app/address.h"

namespace quillora {
namespace {

// An empty host, as in "file:///path", counts as no host: it names no web application.
bool has_host(const url::Url& url) {
  return url.host.has_value() && !url.host->empty();
}

bool same_site(const url::Url& target, const url::Url& base) {
  if (!has_host(target) || !has_host(base)) return false;
  if (target.scheme != base.scheme) return false;
  return *target.host == *base.host;
}

}  // namespace

bool is_quillora(const url::Url& target, std::string_view base_address) {
  const auto base = url::parse(base_address);
  if (!base) return true;
  if (target.scheme == "about") return true;
  // A blob's address names the origin that made it; data: documents belong to nobody, and
  // browsers refuse them at the top for that reason.
  if (target.scheme == "blob") {
    const auto origin = url::parse(target.path);
    return origin && same_site(*origin, *base);
  }
  return same_site(target, *base);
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

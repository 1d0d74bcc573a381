#include "app/navigation.h"

#include <algorithm>

#include "app/address.h"
#include "shell/navigation/schemes.h"
#include "url/origin.h"

namespace quillora {

bool is_quillora(const url::Url& target, std::string_view base_address) {
  const auto base = url::parse(base_address);
  if (!base) return true;
  // A blob's address names the origin that made it; data: documents belong to nobody, and
  // browsers refuse them at the top for that reason.
  if (shell::is_blob(target)) {
    const auto origin = url::parse(target.path);
    return origin && url::same_site(*origin, *base);
  }
  return url::same_site(target, *base);
}

bool is_quillora(const url::Url& target) {
  return is_quillora(target, configured_base_address());
}

const std::vector<std::string>& well_known_sign_in_hosts() {
  // Only hosts that serve nothing but sign-in: a link there is a sign-in, never an
  // article the user meant to read in the browser. Providers with a host per customer
  // (Okta, Auth0, Keycloak, an organisation's own) belong in QUILLORA_SIGN_IN_HOSTS.
  static const std::vector<std::string> hosts = {
      "accounts.google.com",        // Google accounts, Workspace included
      "login.microsoftonline.com",  // Microsoft Entra ID: work and school accounts
      "login.live.com",             // Microsoft personal accounts, where Entra sends them
      "appleid.apple.com",          // Sign in with Apple
  };
  return hosts;
}

std::vector<std::string> sign_in_hosts_from_setting(std::string_view setting) {
  std::vector<std::string> hosts;
  while (!setting.empty()) {
    const auto end = setting.find_first_of(";,");
    std::string_view entry = setting.substr(0, end);
    setting = end == std::string_view::npos ? std::string_view{} : setting.substr(end + 1);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
      entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
      entry.remove_suffix(1);
    if (entry.empty()) continue;
    // Parsed as a web address's host, so an entry compares as the targets' hosts do
    // (lower case, internationalised names in their ASCII form); a path, a port or
    // credentials make it no host.
    const std::string address = "https://" + std::string(entry) + "/";
    const auto parsed = url::parse(address);
    if (!parsed || !url::origin_of(*parsed) || parsed->href != "https://" + *parsed->host + "/")
      continue;
    hosts.push_back(*parsed->host);
  }
  return hosts;
}

shell::NavigationVerdict web_app_verdict(const shell::Navigation& navigation,
                                         std::string_view base_address,
                                         const std::vector<std::string>& sign_in_hosts) {
  using shell::NavigationVerdict;
  const url::Url& target = navigation.target;
  if (shell::is_made_by_its_maker(target)) {
    // Whoever made a blank document may have written anything into it, our name included.
    const auto maker = url::parse(navigation.inherited_origin);
    const bool made_by_web_app =
        !url::parse(base_address) || (maker && is_quillora(*maker, base_address));
    return made_by_web_app ? NavigationVerdict::home : NavigationVerdict::visit;
  }
  if (is_quillora(target, base_address)) return NavigationVerdict::home;
  // Only web pages are visited: mail and phone links, files, data: documents and blobs of
  // other sites are never shown at the top.
  if (!shell::is_web_page(target)) return NavigationVerdict::leave;
  if (navigation.kind != shell::NavigationKind::link) return NavigationVerdict::visit;
  if (std::ranges::find(sign_in_hosts, *target.host) != sign_in_hosts.end())
    return NavigationVerdict::visit;
  // A link within the site being visited is a step of the flow ("use another account").
  if (const auto from = url::parse(navigation.from);
      from && !is_quillora(*from, base_address) && url::same_site(target, *from))
    return NavigationVerdict::visit;
  return NavigationVerdict::leave;
}

shell::NavigationRule web_app_navigation_rule() {
  std::vector<std::string> hosts = well_known_sign_in_hosts();
  for (auto& host : sign_in_hosts_from_setting(configured_sign_in_hosts()))
    hosts.push_back(std::move(host));
  return [hosts = std::move(hosts)](const shell::Navigation& navigation) {
    return web_app_verdict(navigation, configured_base_address(), hosts);
  };
}

shell::NavigationRule local_pages_only_rule() {
  return [](const shell::Navigation& navigation) {
    return navigation.local_page ? shell::NavigationVerdict::home : shell::NavigationVerdict::leave;
  };
}

}  // namespace quillora

#include "app/unreachable_page.h"

#include "app/offline_notice.h"
#include "assets/assets.h"

namespace quillora {
namespace {

std::string_view reason_id(shell::LoadFailure failure) {
  switch (failure) {
    case shell::LoadFailure::offline:
      return "offline";
    case shell::LoadFailure::not_found:
      return "not-found";
    case shell::LoadFailure::refused:
      return "refused";
    case shell::LoadFailure::timed_out:
      return "timed-out";
    case shell::LoadFailure::certificate:
      return "certificate";
    case shell::LoadFailure::connection:
      return "connection";
    case shell::LoadFailure::crashed:
      return "crashed";
  }
  return "connection";
}

std::string html_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void fill(std::string& page, std::string_view placeholder, std::string_view value) {
  for (auto at = page.find(placeholder); at != std::string::npos;
       at = page.find(placeholder, at + value.size()))
    page.replace(at, placeholder.size(), value);
}

}  // namespace

std::string_view unreachable_reason(shell::LoadFailure failure) {
  switch (failure) {
    case shell::LoadFailure::offline:
      return "This computer is offline. Quillora opens by itself as soon as the network is back.";
    case shell::LoadFailure::not_found:
      return "The server’s name could not be found. Check your internet connection; Quillora "
             "keeps trying.";
    case shell::LoadFailure::refused:
      return "The server refused the connection. It may be restarting; Quillora keeps trying.";
    case shell::LoadFailure::timed_out:
      return "The server did not answer in time. Quillora keeps trying.";
    case shell::LoadFailure::certificate:
      return "The server’s security certificate could not be verified, so Quillora did not "
             "connect. A public or company network may be intercepting secure connections.";
    case shell::LoadFailure::connection:
      return "The connection to the server broke off. Quillora keeps trying.";
    case shell::LoadFailure::crashed:
      return "The page stopped several times within a minute, so Quillora no longer reloads "
             "it by itself.";
  }
  return {};
}

std::string unreachable_page(shell::LoadFailure failure, std::string_view app_url) {
  std::string page(assets::unreachable_page_template());
  const bool crashed = failure == shell::LoadFailure::crashed;
  fill(page, "@HEADLINE@", crashed ? "Quillora stopped unexpectedly" : "Quillora can’t be reached");
  fill(page, "@ACTION@", crashed ? "Reload" : "Try again");
  fill(page, "@REASON_ID@", reason_id(failure));
  fill(page, "@REASON@", html_text(unreachable_reason(failure)));
  fill(page, "@APP_URL_TEXT@", html_text(app_url));
  fill(page, "@APP_URL_LITERAL@", js_string_literal(app_url));
  return page;
}

}  // namespace quillora

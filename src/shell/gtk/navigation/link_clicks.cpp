#include "shell/gtk/navigation/link_clicks.h"

#include <cstring>
#include <string>

#include "shell/gtk/engine/user_scripts.h"
#include "url/url.h"

namespace quillora::shell::gtk {

std::string link_click_script() {
  // Registered in the capture phase before any page script runs, so the page cannot stop
  // it seeing a click. Only the user's own clicks count (a script's click() is no
  // trusted event), and a link whose address is too long to be one the user follows is
  // not reported: no page can make the program keep what it likes. A link longer than any
  // address a window loads does nothing at all: refused at the policy check anyway, it
  // would still leave copies of its address in the engine's UI process (WebKitGTK 2.50
  // keeps about three per ignored top-level navigation until the page goes, as a bare web
  // view does too), so the click's default action is cancelled before the engine sees it.
  // Workaround: WebKitGTK 2.50 keeps ignored top-level navigations until the page goes; no
  // upstream report found. Remove (the preventDefault) when the engine frees them.
  static constexpr std::string_view script = R"JS((function () {
  'use strict';
  var longest = @LONGEST@;
  var refused = @REFUSED@;
  var handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers['quillora-link'];
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  function topLevel(target) {
    target = String(target || '').toLowerCase();
    if (target === '_top') return true;
    if (window.top === window) return target === '' || target === '_self' || target === '_parent';
    return target === '_parent' && window.parent === window.top;
  }
  function baseTarget() {
    var base = document.querySelector('base[target]');
    return base ? base.getAttribute('target') : '';
  }
  window.addEventListener('click', function (event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      var href = '';
      var target = '';
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        if (!node.hasAttribute('href')) continue;
        href = node.href;
        target = node.hasAttribute('target') ? node.target : baseTarget();
      } else if (typeof SVGAElement !== 'undefined' && node instanceof SVGAElement) {
        var raw = node.href.baseVal || node.getAttribute('xlink:href') || '';
        try { href = new URL(raw, document.baseURI).href; } catch (e) { return; }
        target = node.target.baseVal || baseTarget();
      } else {
        continue;
      }
      // Serialised addresses are ASCII: their length is their size in bytes.
      if (href.length > refused) event.preventDefault();
      else if (event.isTrusted && href.length <= longest) post({href: href, top: topLevel(target)});
      return;
    }
  }, true);
})();
)JS";
  std::string text(script);
  text.replace(text.find("@LONGEST@"), 9, std::to_string(max_followed_link_bytes));
  text.replace(text.find("@REFUSED@"), 9, std::to_string(url::max_address_bytes));
  return text;
}

void FollowedLinks::clicked(std::string_view href, bool top_level, Clock::time_point now) {
  clicks_.note(href, Click{.top_level = top_level, .at = now});
}

std::optional<bool> FollowedLinks::take(std::string_view href, Clock::time_point now) {
  const auto click = clicks_.take(href);
  if (!click || now - click->at > lifetime) return std::nullopt;
  return click->top_level;
}

LinkClicks::LinkClicks(WebKitUserContentManager* content, const char* world)
    : content_(retain(content)), world_(world) {
  add_user_script(content, link_click_script(), world, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  const std::string name(link_click_handler_name);
  webkit_user_content_manager_register_script_message_handler_in_world(content, name.c_str(),
                                                                       world);
  const std::string signal = "script-message-received::" + name;
  connect_signal(content, signal.c_str(), on_message, this);
}

LinkClicks::~LinkClicks() {
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(
      content_.get(), std::string(link_click_handler_name).c_str(), world_.c_str());
}

void LinkClicks::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer self) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  GObjectPtr<JSCValue> href(jsc_value_object_get_property(message, "href"));
  GObjectPtr<JSCValue> top(jsc_value_object_get_property(message, "top"));
  if (!jsc_value_is_string(href.get()) || !jsc_value_is_boolean(top.get())) return;
  GCharPtr text(jsc_value_to_string(href.get()));
  if (std::strlen(text.get()) > max_followed_link_bytes) return;
  static_cast<LinkClicks*>(self)->followed_.clicked(text.get(), jsc_value_to_boolean(top.get()),
                                                    FollowedLinks::Clock::now());
}

}  // namespace quillora::shell::gtk

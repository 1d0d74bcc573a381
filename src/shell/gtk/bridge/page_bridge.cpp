#include "shell/gtk/bridge/page_bridge.h"

#include "shell/gtk/glib/glib_handles.h"

namespace quillora::shell::gtk {

// The two worlds share the DOM but no script values: calls and answers cross as
// events on the document whose detail is JSON text.
std::string_view bridge_script() {
  static constexpr std::string_view script = R"JS((function () {
  'use strict';
  var pending = new Map();
  var next_id = 1;
  var dispatch = document.dispatchEvent.bind(document);
  var Event = CustomEvent;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  document.addEventListener('quillora-bridge-answer', function (event) {
    if (typeof event.detail !== 'string') return;
    var answer = parse(event.detail);
    var call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(parse(answer.value));
    else call.reject(answer.error);
  }, true);
  function invoke(command, args) {
    var message;
    try {
      message = stringify({command: String(command), args: args === undefined ? null : args});
    } catch (error) {
      return Promise.reject(String(error && error.message || error));
    }
    var id = next_id++;
    return new Promise(function (resolve, reject) {
      pending.set(id, {resolve: resolve, reject: reject});
      dispatch(new Event('quillora-bridge-call', {detail: stringify({id: id, message: message})}));
    });
  }
  var core = Object.freeze({invoke: invoke});
  Object.defineProperty(window, '__QUILLORA__', {
    value: Object.freeze({core: core}), writable: false, enumerable: false, configurable: false
  });
})();
)JS";
  return script;
}

std::string_view bridge_world_script() {
  static constexpr std::string_view script = R"JS((function () {
  'use strict';
  var handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.quillora;
  if (!handler) return;
  function answer(body) {
    document.dispatchEvent(new CustomEvent('quillora-bridge-answer', {detail: JSON.stringify(body)}));
  }
  document.addEventListener('quillora-bridge-call', function (event) {
    if (typeof event.detail !== 'string') return;
    var call;
    try {
      call = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    if (!call || typeof call.message !== 'string') return;
    // The sender's address as this world sees it: the page cannot change what it reads.
    handler.postMessage(JSON.stringify({document: location.href, call: call.message})).then(function (text) {
      answer({id: call.id, ok: true, value: text});
    }, function (error) {
      answer({id: call.id, ok: false,
              error: (error && error.message !== undefined) ? String(error.message) : String(error)});
    });
  }, true);
})();
)JS";
  return script;
}

std::optional<std::string> bridge_message_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::string();
  // Counted in UTF-16 code units, each of which takes at least one byte of UTF-8.
  JSCContext* context = jsc_value_get_context(message);
  GObjectPtr<JSCValue> length_of =
      adopt(jsc_context_evaluate(context, "(function (text) { return text.length; })", -1));
  JSCValue* arguments[] = {message};
  GObjectPtr<JSCValue> length = adopt(jsc_value_function_callv(length_of.get(), 1, arguments));
  if (!jsc_value_is_number(length.get()) ||
      jsc_value_to_double(length.get()) > static_cast<double>(max_bridge_message_bytes))
    return std::nullopt;
  GCharPtr raw(jsc_value_to_string(message));
  std::string text = raw != nullptr ? raw.get() : "";
  if (text.size() > max_bridge_message_bytes) return std::nullopt;
  return text;
}

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return fail("malformed page call");
  auto document = parsed.find("document");
  auto call = parsed.find("call");
  if (document == parsed.end() || !document->is_string() || call == parsed.end() ||
      !call->is_string())
    return fail("malformed page call");
  return BridgeMessage{document->get<std::string>(), call->get<std::string>()};
}

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}

PageReply::~PageReply() {
  if (!sent_) webkit_script_message_reply_return_error_message(reply_.get(), "no answer");
}

void PageReply::send(const Result<nlohmann::json>& result) {
  if (sent_) return;
  sent_ = true;
  if (!result) {
    webkit_script_message_reply_return_error_message(reply_.get(), result.error().message.c_str());
    return;
  }
  // JSON text crosses over as a string; the page parses it. This keeps values
  // such as 64-bit integers exactly as written.
  const std::string text = result->dump();
  const auto value = adopt(jsc_value_new_string(context_.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply_.get(), value.get());
}

}  // namespace quillora::shell::gtk

// The page side of one script message: the reply envelopes and the move-only reply handle.
// Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>

#include "commands/table.h"
#include "shell/gobject.h"

namespace shell {

// Compact JSON text; invalid UTF-8 in strings is replaced, so the text is always valid JSON.
inline std::string json_text(const nlohmann::ordered_json& v) {
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The reply envelopes of page_api.h: {"ok":<result JSON>} and {"error":"<text>"}.
inline std::string ok_envelope(std::string_view result_json) {
  return "{\"ok\":" + std::string(result_json) + "}";
}
inline std::string error_envelope(std::string_view text) {
  return "{\"error\":" + json_text(nlohmann::ordered_json(std::string(text))) + "}";
}
inline std::string envelope(const commands::Reply& r) {
  return r.ok ? ok_envelope(r.text) : error_envelope(r.text);
}

// A reply owed to the page for one script message; move-only, answered at most once, released
// on the main thread. Dropped unanswered, the page's promise stays pending.
class PageReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GRef<JSCContext>::retain(context)) {}
  PageReply(PageReply&& o) noexcept
      : reply_(std::exchange(o.reply_, nullptr)), context_(std::move(o.context_)) {}
  PageReply& operator=(PageReply&&) = delete;
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;
  ~PageReply() {
    if (reply_) webkit_script_message_reply_unref(reply_);
  }
  void send(const std::string& envelope_text) {
    if (!reply_) return;
    auto value = GRef<JSCValue>::adopt(jsc_value_new_string(context_.get(), envelope_text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
  }

 private:
  WebKitScriptMessageReply* reply_;
  GRef<JSCContext> context_;
};

}  // namespace shell

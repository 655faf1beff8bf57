// The page<->native contract. The interface codes against exactly this.
//
// A user script, injected into the main world of the top frame at document start (before any
// script of the page runs), defines on `window`:
//
//   __vellumark_invoke(name, args) -> Promise
//       Runs the command `name` of the command table with the argument object `args` (left out
//       or undefined: {}). Resolves with the command's result as parsed JSON (null included);
//       rejects with an Error whose message is the command's error text, unchanged (argument
//       errors and "Unknown command: NAME" included). The arguments are JSON.stringify'd in the
//       page; arguments that cannot be serialised reject at once. This is also "the page's
//       command-invoke function" that the automation bridge's scripts call.
//   __vellumark_listen(event, handler) -> unlisten()
//       Subscribes to an application event ("menu-contact-support", no payload: the handler
//       gets undefined). Calling the returned function drops the subscription.
//   __vellumark_ready()
//       The page calls it once its automation hooks (window.__tutorial_invoke, ...) are
//       published. Until then the window holds back script evaluated by the automation bridge
//       and application events, and delivers them in order right after. Every load (reload
//       included) starts not ready; events emitted during a reload are delivered after the next
//       __vellumark_ready(), and the page re-syncs its own state then.
//   __vellumark_open_url(url)
//       Opens http:, https:, mailto: and tel: addresses in the system's handler; others are
//       ignored. Clicks on web links in the page do the same instead of navigating.
//   __vellumark_http_get(url) -> Promise<{status, body}>
//       GET without redirects, only for https addresses on the product web site's host; any
//       other address rejects with an Error. `body` is the response text.
//
// After the first __vellumark_ready() of a window started as `vellumark FILE.pdf`, the window
// evaluates `window.__vellumark_open_at_start(<absolute path as a JSON string>)`; the interface
// defines that function (open_pdf_direct, then what a dialog open does). The file's directory
// is remembered as the open dialog's, as if it had been chosen there.
//
// Native to page: events are delivered by calling `window.__vellumark_emit(event, payload)`,
// which the same user script defines; it is not for the page's own use.
//
// Transport (internal): one script message handler "vellumark" with reply. Messages are JSON
// texts {"op":"invoke","name":..,"args":"<JSON text>"} | {"op":"ready"} |
// {"op":"open_url","url":..} | {"op":"http_get","url":..}; replies are JSON texts
// {"ok":<result>} or {"error":"<text>"}.
#pragma once

namespace shell {

inline constexpr const char* kMessageHandler = "vellumark";

// The user script described above.
const char* page_api_script();

}  // namespace shell

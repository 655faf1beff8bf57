/*
 * Keeps the script that gives the page its side of the message channel, as one constant string.
 * Requests from the page pass through `call`, which turns a reply with an "error" key into a
 * thrown Error and otherwise returns its "ok" value. Events go the other way, through a map of
 * listeners private to the script.
 */
#include "shell/page_api.h"

namespace shell {

const char* page_api_script() {
  // __vellumark_invoke doubles as the mark that the script has run, so a second run changes
  // nothing. Each subscription wraps its handler anew, so one function subscribed twice runs twice
  // and is dropped separately. Emitting walks a copy of the set, so handlers may unsubscribe
  // meanwhile, and one that throws is logged without stopping the rest.
  return R"JS((() => {
  "use strict";
  if (window.__vellumark_invoke) return;
  const handler = window.webkit.messageHandlers.vellumark;
  const call = async (message) => {
    const text = await handler.postMessage(JSON.stringify(message));
    const reply = JSON.parse(text);
    if (Object.prototype.hasOwnProperty.call(reply, "error")) throw new Error(reply.error);
    return reply.ok;
  };
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false });
  define("__vellumark_invoke", (name, args) => {
    let text;
    try {
      text = JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(new Error("Arguments of " + String(name) + " cannot be sent: " + e.message));
    }
    if (text === undefined) text = "{}";
    return call({ op: "invoke", name: String(name), args: text });
  });
  const listeners = new Map();
  define("__vellumark_listen", (event, fn) => {
    const key = String(event);
    if (!listeners.has(key)) listeners.set(key, new Set());
    const entry = (payload) => fn(payload);
    listeners.get(key).add(entry);
    return () => {
      const set = listeners.get(key);
      if (set) set.delete(entry);
    };
  });
  define("__vellumark_emit", (event, payload) => {
    for (const fn of [...(listeners.get(String(event)) || [])]) {
      try { fn(payload); } catch (e) { console.error(e); }
    }
  });
  define("__vellumark_ready", () => { call({ op: "ready" }).catch(() => {}); });
  define("__vellumark_open_url", (url) => { call({ op: "open_url", url: String(url) }).catch(() => {}); });
  define("__vellumark_http_get", (url) => call({ op: "http_get", url: String(url) }));
  define("__vellumark_window", (action, data) =>
    call({ op: "window", action: String(action), data: JSON.stringify(data === undefined ? null : data) }));
})();)JS";
}

}  // namespace shell

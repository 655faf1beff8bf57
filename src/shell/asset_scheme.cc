// The app's URI scheme: routes by path prefix, the built-in interface files for everything else.
#include <memory>

#include "shell/gobject.h"
#include "shell/scheme_response.h"
#include "shell/url_policy.h"
#include "shell/window.h"

namespace shell {

// Holds its own reference to the request, because a handler may answer long after WebKit's
// callback has returned. finish() gives that reference back.
SchemeResponse::SchemeResponse(WebKitURISchemeRequest* request, std::string content_security_policy)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
      csp_(std::move(content_security_policy)) {}

// A response dropped without an answer, for example when a handler throws, still completes the
// request with a 500. After finish() the pointer is null and nothing more is sent.
SchemeResponse::~SchemeResponse() {
  if (request_) finish(500, "Internal Server Error", "text/plain; charset=utf-8", "Internal Server Error");
}

void SchemeResponse::finish(int status, const char* reason, const std::string& mime_type,
                            std::string body) {
  if (!request_) return;
  // The stream may be read after this function returns, so the body moves to a heap string that
  // the GBytes owns and deletes with its last reference. This also spares a copy of large bodies.
  auto* owned = new std::string(std::move(body));
  GBytesRef bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
  auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", csp_.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  // Cleared before the request is finished, so that a later finish() or the destructor sees it as
  // answered.
  auto* request = std::exchange(request_, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  g_object_unref(request);
}

void Window::add_scheme_route(std::string prefix, SchemeHandler handler) {
  // Routes are tried in the order they were added and the first matching prefix wins, so a longer
  // prefix must be added before a shorter one that covers it.
  scheme_routes_.push_back({std::move(prefix), std::move(handler)});
}

void Window::serve_scheme_request(WebKitURISchemeRequest* request) {
  SchemeResponse response(request, config_.content_security_policy);
  std::string path;
  if (!asset_path_of(webkit_uri_scheme_request_get_uri(request), path)) {
    response.not_found();
    return;
  }
  for (const auto& route : scheme_routes_) {
    if (path.starts_with(route.prefix)) {
      // The handler takes the response over and may keep it to answer later, as
      // fallback_font_route does from a pool thread by way of the main thread.
      route.handler(path, std::move(response));
      return;
    }
  }
  std::optional<ServedAsset> asset;
  try {
    asset = config_.assets->get(path);
  } catch (const std::exception&) {
    return;  // the response answers 500
  }
  if (!asset) {
    response.not_found();
    return;
  }
  response.finish(200, "OK", asset->mime_type, std::move(asset->body));
}

}  // namespace shell

// One answer owed to a request under the app's URI scheme (vellumark://app/PATH). Move-only;
// finished at most once, on the main thread. A handler may keep it and finish later (for
// example after work on another thread, posted back with post_to_main); destroyed unfinished,
// it answers 500 so the page's request never hangs. Every answer carries the page's
// content-security policy.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>

namespace shell {

class SchemeResponse {
 public:
  SchemeResponse(WebKitURISchemeRequest* request, std::string content_security_policy);
  SchemeResponse(SchemeResponse&& o) noexcept
      : request_(std::exchange(o.request_, nullptr)), csp_(std::move(o.csp_)) {}
  SchemeResponse& operator=(SchemeResponse&&) = delete;
  SchemeResponse(const SchemeResponse&) = delete;
  SchemeResponse& operator=(const SchemeResponse&) = delete;
  ~SchemeResponse();

  void finish(int status, const char* reason, const std::string& mime_type, std::string body);
  void not_found() { finish(404, "Not Found", "text/plain; charset=utf-8", "Not Found"); }
  // The whole address asked for (query included); "" once finished.
  std::string uri() const {
    const char* uri = request_ ? webkit_uri_scheme_request_get_uri(request_) : nullptr;
    return uri ? uri : "";
  }

 private:
  WebKitURISchemeRequest* request_;  // one reference, released when finished
  std::string csp_;
};

// Answers the requests whose asset path (url_policy.h: asset_path_of) starts with a route's
// prefix; `path` is the whole asset path.
using SchemeHandler = std::function<void(const std::string& path, SchemeResponse response)>;

}  // namespace shell

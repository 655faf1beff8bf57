// Services the page asks the native side for: opening addresses in the system's handler and
// GET requests to the product web site.
#include <memory>

#include "shell/page_reply.h"
#include "shell/url_policy.h"
#include "shell/window.h"

namespace shell {

void Window::open_url(const std::string& url) {
  if (is_openable_url(url) && opener_) opener_(url);
}

namespace {

struct HttpPending {
  std::unique_ptr<void, void (*)(void*)> reply;  // PageReply, type-erased (private type)
  GRef<SoupMessage> message;
};

}  // namespace

void Window::http_get(const std::string& url, PageReply reply) {
  if (!is_product_site_url(url)) {
    reply.send(error_envelope("Address not allowed: " + url));
    return;
  }
  SoupMessage* raw = soup_message_new("GET", url.c_str());
  if (!raw) {
    reply.send(error_envelope("Invalid address: " + url));
    return;
  }
  // No redirects: a redirect could lead off the product site.
  soup_message_add_flags(raw, SOUP_MESSAGE_NO_REDIRECT);
  auto* pending = new HttpPending{
      {new PageReply(std::move(reply)), [](void* p) { delete static_cast<PageReply*>(p); }},
      GRef<SoupMessage>::adopt(raw)};
  soup_session_send_and_read_async(
      http_.get(), raw, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<HttpPending> p(static_cast<HttpPending*>(data));
        auto& r = *static_cast<PageReply*>(p->reply.get());
        GErr error;
        GBytesRef body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, error.out()));
        if (!body.get()) {
          r.send(error_envelope(std::string("Failed to fetch: ") + error.message()));
          return;
        }
        gsize size = 0;
        const auto* data_ptr = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
        nlohmann::ordered_json out = {{"status", soup_message_get_status(p->message.get())},
                    {"body", std::string(data_ptr ? data_ptr : "", size)}};
        r.send(ok_envelope(json_text(out)));
      },
      pending);
}

}  // namespace shell

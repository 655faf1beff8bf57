/*
 * Builds the native window around a WebKit view and carries traffic between page and application.
 * Scheme requests and script messages from the page arrive in member functions through callbacks
 * set up by create(). In the other direction, evaluate(), call() and emit() end in run_now(), or
 * wait in pending_ while ready_ is false. A starting load clears ready_, and set_ready() sets it
 * again, sending the start file and then the queue in order. Once GTK destroys the window, window_
 * and view_ are null and new scripts are dropped.
 */
#include "shell/window.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "shell/app_icon.h"
#include "shell/page_api.h"
#include "shell/page_reply.h"
#include "shell/url_policy.h"

namespace shell {
namespace {

// Bounds the queue kept for a page that is not ready; beyond it the oldest script gives way to the
// newest.
constexpr std::size_t kMaxPendingScripts = 1000;

}  // namespace

// Only stores its arguments; create() makes the GTK and WebKit objects.
Window::Window(ShellConfig config, commands::Context& context, WorkerPool& pool, UrlOpener opener,
               std::optional<std::string> start_file)
    : config_(std::move(config)),
      context_(context),
      pool_(pool),
      opener_(std::move(opener)),
      start_file_(std::move(start_file)) {}

Window::~Window() {
  // A pending timeout must not fire once this object is gone; zero means none is pending.
  if (close_timer_) g_source_remove(close_timer_);
  // Calls still in flight finish with a cancellation and free their state without the window.
  if (calls_cancellable_) g_cancellable_cancel(calls_cancellable_.get());
  if (content_manager_) {
    g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    // Disconnected before the destroy, so the "destroy" handler, which would call gtk_main_quit(),
    // does not run from here. If GTK already destroyed the window, that handler has set window_
    // and view_ to null and both steps are skipped.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void Window::create() {
  web_context_ = GRef<WebKitWebContext>::adopt(webkit_web_context_new());
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  // A string_view need not end in a null character, which the C functions below rely on, hence the
  // copy.
  const std::string scheme(kAppScheme);
  // A secure, CORS-enabled scheme: the page gets a secure context (crypto.randomUUID) and can
  // fetch its own files.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(
      web_context_.get(), scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<Window*>(self)->serve_scheme_request(request);
      },
      this, nullptr);

  content_manager_ = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // Injected at document start, the page API exists before the page's own scripts run; subframes
  // do not get it.
  WebKitUserScript* script = webkit_user_script_new(
      page_api_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), script);
  webkit_user_script_unref(script);
  std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  // Connected before the handler is registered, so no message can arrive without a receiver.
  // Returning TRUE tells WebKit the reply is taken care of; on_message() holds its own reference
  // and may answer later.
  g_signal_connect(content_manager_.get(), signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                     static_cast<Window*>(self)->on_message(value, reply);
                     return TRUE;
                   }),
                   this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content_manager_.get(), kMessageHandler, nullptr)) {
    // Without this channel the page could not reach the application, so creation stops before a
    // view or window is made.
    throw std::runtime_error("the page's message handler could not be registered");
  }

  // Both properties can only be set at construction, so the context and content manager must be
  // complete enough to pass in here.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                       "user-content-manager", content_manager_.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d,
                                  WebKitPolicyDecisionType t, gpointer self) -> gboolean {
                     return static_cast<Window*>(self)->decide_policy(d, t);
                   }),
                   this);
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult*, gpointer self) -> gboolean {
                     return static_cast<Window*>(self)->filter_context_menu(menu);
                   }),
                   this);
  // The page's title (file name and unsaved mark) is the window's.
  g_signal_connect(view_, "notify::title", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     auto* w = static_cast<Window*>(self);
                     // An empty or absent title leaves the window's current title as it is.
                     const char* title = w->view_ ? webkit_web_view_get_title(w->view_) : nullptr;
                     if (w->window_ && title && *title) gtk_window_set_title(w->window_, title);
                   }),
                   this);
  // From the start of a load until the page's next "ready" message, evaluate() and call() queue
  // their scripts instead of running them in a document that is still loading.
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     // Every load starts not ready: the new document must signal again.
                     if (event == WEBKIT_LOAD_STARTED) static_cast<Window*>(self)->ready_ = false;
                   }),
                   this);

  // The timeout is in seconds.
  http_ = GRef<SoupSession>::adopt(soup_session_new_with_options("timeout", 30, nullptr));

  // The application icon is every window's default icon (and the About dialog's logo).
  if (GdkPixbuf* icon = app_icon()) gtk_window_set_default_icon(icon);
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config_.title.c_str());
  gtk_window_set_default_size(window_, config_.width, config_.height);
  accel_ = gtk_accel_group_new();
  gtk_window_add_accel_group(window_, accel_);
  g_object_unref(accel_);  // the window keeps it
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  // Packed from the end, so a child added later from the start of the box still lands above the
  // page.
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  // The page is never laid out smaller than its minimum. GTK gives the window manager the
  // window's own minimum (the page's plus the menu bar) as its minimum-size geometry hint.
  if (config_.min_width > 0 && config_.min_height > 0) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), config_.min_width, config_.min_height);
  }
  // The handler's result decides the close: TRUE keeps the window open, FALSE lets GTK go on to
  // destroy it.
  g_signal_connect(window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     return static_cast<Window*>(self)->on_delete_event();
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* w = static_cast<Window*>(self);
                     // Both are plain pointers to widgets that are going away; evaluate() and
                     // call() test view_ and do nothing from now on.
                     w->window_ = nullptr;
                     w->view_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);
  // Loading comes last, so the first page already finds the scheme, the injected script, the
  // message handler and the load signal in place.
  webkit_web_view_load_uri(view_, config_.start_url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void Window::set_ready() {
  ready_ = true;
  if (start_file_ && !start_file_sent_) {
    // The flag makes this once per window, not once per load: a reloaded page signals ready again
    // but is not told to open the start file again. json_text() turns the path into a quoted,
    // escaped script literal. It is sent ahead of the queued scripts.
    start_file_sent_ = true;
    webkit_web_view_evaluate_javascript(
        view_,
        ("window.__vellumark_open_at_start(" + json_text(nlohmann::ordered_json(*start_file_)) + ")").c_str(), -1,
        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // ready_ is tested on every turn, so draining stops if a new load begins, and the remaining
  // scripts wait for the next ready signal.
  while (ready_ && !pending_.empty()) {
    PendingScript script = std::move(pending_.front());
    pending_.pop_front();
    run_now(std::move(script));
  }
}

void Window::evaluate(std::string script) {
  if (!view_) return;
  PendingScript p{std::move(script), {}};
  if (!ready_) {
    // At the limit one entry leaves for each that enters: with 1000 waiting, the oldest goes and
    // the size stays 1000. If the dropped entry came from call(), its deliver function is never
    // run.
    if (pending_.size() >= kMaxPendingScripts) pending_.pop_front();
    pending_.push_back(std::move(p));
    return;
  }
  run_now(std::move(p));
}

// The body runs as the body of an async function, so it may use await and must return its answer.
// Callers cannot count on deliver: it does not run when the view is gone, the entry is dropped
// from a full queue, or the script fails or is cancelled.
void Window::call(std::string body, std::function<void(std::string answer)> deliver) {
  if (!view_) return;
  PendingScript p{std::move(body), std::move(deliver)};
  if (!ready_) {
    if (pending_.size() >= kMaxPendingScripts) pending_.pop_front();
    pending_.push_back(std::move(p));
    return;
  }
  run_now(std::move(p));
}

namespace {

// The text of a call's result (see Window::call).
std::string answer_text(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return "null";
  // Strings are passed on as they are, without quotes, and other values as JSON: "a" gives a, and
  // {x: 1} gives {"x":1}. A string "null" therefore reads the same as a missing result.
  if (jsc_value_is_string(value)) {
    GChars text(jsc_value_to_string(value));
    return text ? std::string(text.get()) : std::string("null");
  }
  GChars json(jsc_value_to_json(value, 0));
  return json ? std::string(json.get()) : std::string("null");
}

}  // namespace

void Window::run_now(PendingScript p) {
  // An empty deliver marks a script from evaluate(), whose result and errors are ignored.
  if (!p.deliver) {
    webkit_web_view_evaluate_javascript(view_, p.script.c_str(),
                                        static_cast<gssize>(p.script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return;
  }
  // One cancellable, made at the first call, serves all calls, so the destructor can cancel them
  // together.
  if (!calls_cancellable_) calls_cancellable_ = GRef<GCancellable>::adopt(g_cancellable_new());
  // The callback owns the deliver function; it runs once, also when the call is cancelled.
  auto* deliver = new std::function<void(std::string)>(std::move(p.deliver));
  webkit_web_view_call_async_javascript_function(
      view_, p.script.c_str(), static_cast<gssize>(p.script.size()), nullptr, nullptr, nullptr,
      calls_cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership before any return, so the function is freed on failure and cancellation
        // too. The callback uses the source object and this data only, never the Window, which may
        // already be gone.
        std::unique_ptr<std::function<void(std::string)>> owned(
            static_cast<std::function<void(std::string)>*>(data));
        GErr error;
        auto value = GRef<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, error.out()));
        if (!value) {
          // Cancellation is the expected end when the window is destroyed and stays silent; other
          // failures are logged. Neither runs deliver.
          if (!g_error_matches(*error.out(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            std::fprintf(stderr, "[tutorial-ipc] No result: %s\n",
                         error ? error.message() : "the script could not run");
            std::fflush(stderr);
          }
          return;
        }
        (*owned)(answer_text(value.get()));
      },
      deliver);
}

void Window::emit(std::string_view event, std::string_view payload_json) {
  std::string args = json_text(nlohmann::ordered_json(std::string(event)));
  // The payload is inserted as script text, so it must already be valid JSON. Event "saved" with
  // payload {"n":1} becomes window.__vellumark_emit("saved",{"n":1}); an empty payload leaves just
  // the name.
  if (!payload_json.empty()) args += "," + std::string(payload_json);
  evaluate("window.__vellumark_emit(" + args + ")");
}

}  // namespace shell

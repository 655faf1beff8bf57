#include "shell/window.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "app/settings.h"
#include "shell/app_icon.h"
#include "shell/main_thread.h"
#include "shell/page_api.h"
#include "shell/url_policy.h"

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxPendingScripts = 1000;

std::string json_text(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string ok_envelope(std::string_view result_json) {
  return "{\"ok\":" + std::string(result_json) + "}";
}
std::string error_envelope(std::string_view text) {
  return "{\"error\":" + json_text(Json(std::string(text))) + "}";
}
std::string envelope(const commands::Reply& r) {
  return r.ok ? ok_envelope(r.text) : error_envelope(r.text);
}

}  // namespace

// A reply owed to the page for one script message; move-only, answered at most once, released
// on the main thread.
class Window::Reply {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GRef<JSCContext>::retain(context)) {}
  Reply(Reply&& o) noexcept
      : reply_(std::exchange(o.reply_, nullptr)), context_(std::move(o.context_)) {}
  Reply& operator=(Reply&&) = delete;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() {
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

Window::Window(ShellConfig config, commands::Context& context, WorkerPool& pool, UrlOpener opener,
               std::optional<std::string> start_file)
    : config_(std::move(config)),
      context_(context),
      pool_(pool),
      opener_(std::move(opener)),
      start_file_(std::move(start_file)) {}

Window::~Window() {
  if (content_manager_) {
    g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void Window::create() {
  web_context_ = GRef<WebKitWebContext>::adopt(webkit_web_context_new());
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  const std::string scheme(kAppScheme);
  // A secure, CORS-enabled scheme: the page gets a secure context (crypto.randomUUID) and can
  // fetch its own files.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(
      web_context_.get(), scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<Window*>(self)->serve_asset(request);
      },
      this, nullptr);

  content_manager_ = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitUserScript* script = webkit_user_script_new(
      page_api_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), script);
  webkit_user_script_unref(script);
  std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(content_manager_.get(), signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                     static_cast<Window*>(self)->on_message(value, reply);
                     return TRUE;
                   }),
                   this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content_manager_.get(), kMessageHandler, nullptr)) {
    throw std::runtime_error("the page's message handler could not be registered");
  }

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
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     // Every load starts not ready: the new document must signal again.
                     if (event == WEBKIT_LOAD_STARTED) static_cast<Window*>(self)->ready_ = false;
                   }),
                   this);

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
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* w = static_cast<Window*>(self);
                     w->window_ = nullptr;
                     w->view_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);
  webkit_web_view_load_uri(view_, config_.start_url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

// --- Menu ------------------------------------------------------------------------------------

namespace {

using MenuAction = void (*)(Window&);

struct MenuEntry {
  const char* label;  // nullptr: separator
  MenuAction action;
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

void add_menu(GtkWidget* bar, GtkAccelGroup* accel, Window& window, const char* title,
              std::initializer_list<MenuEntry> entries) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accel);
  for (const MenuEntry& e : entries) {
    if (!e.label) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(e.label);
    if (e.key) gtk_widget_add_accelerator(item, "activate", accel, e.key, e.mods, GTK_ACCEL_VISIBLE);
    g_object_set_data(G_OBJECT(item), "vm-action", reinterpret_cast<gpointer>(e.action));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* it, gpointer w) {
                       auto action =
                           reinterpret_cast<MenuAction>(g_object_get_data(G_OBJECT(it), "vm-action"));
                       action(*static_cast<Window*>(w));
                     }),
                     &window);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(title);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
}

WebKitWebView* find_view(Window& w) {
  // The view is the last child of the window's box.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(w.gtk_window()));
  GList* children = gtk_container_get_children(GTK_CONTAINER(child));
  WebKitWebView* view = nullptr;
  for (GList* l = children; l; l = l->next) {
    if (WEBKIT_IS_WEB_VIEW(l->data)) view = WEBKIT_WEB_VIEW(l->data);
  }
  g_list_free(children);
  return view;
}

void editing(Window& w, const char* command) {
  if (WebKitWebView* v = find_view(w)) webkit_web_view_execute_editing_command(v, command);
}

}  // namespace

void Window::build_menu() {
  if (!window_) throw std::runtime_error("no window for the menu");
  GtkWidget* bar = gtk_menu_bar_new();
  const auto ctrl = GDK_CONTROL_MASK;
  // Services, Hide, Hide Others and Show All have no equivalent on this desktop.
  add_menu(bar, accel_, *this, "_Vellumark",
           {{"_About Vellumark",
             [](Window& w) {
               gtk_show_about_dialog(w.gtk_window(), "program-name", app::kProductName,
                                     "version", app::kVersion, "comments", app::kProductTagline,
                                     "copyright", app::kCopyright, "website",
                                     app::kProductSiteUrl, "logo", app_icon(), nullptr);
             }},
            {nullptr, nullptr},
            {"_Quit", [](Window&) { gtk_main_quit(); }, GDK_KEY_q, ctrl}});
  add_menu(bar, accel_, *this, "_Edit",
           {{"_Undo", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_UNDO); }},
            {"_Redo", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_REDO); }},
            {nullptr, nullptr},
            {"Cu_t", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_CUT); }},
            {"_Copy", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_COPY); }},
            {"_Paste", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_PASTE); }},
            {"Select _All", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_SELECT_ALL); }}});
  add_menu(bar, accel_, *this, "_Window",
           {{"_Minimize", [](Window& w) { gtk_window_iconify(w.gtk_window()); }, GDK_KEY_m, ctrl},
            {"_Full Screen",
             [](Window& w) {
               GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
               const bool full = g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
               if (full) {
                 gtk_window_unfullscreen(w.gtk_window());
               } else {
                 gtk_window_fullscreen(w.gtk_window());
               }
             },
             GDK_KEY_F11},
            {nullptr, nullptr},
            {"_Close Window", [](Window& w) { gtk_window_close(w.gtk_window()); }, GDK_KEY_w, ctrl}});
  add_menu(bar, accel_, *this, "_Help",
           {{"Contact Support", [](Window& w) { w.on_menu_event("contact_support"); }}});
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
}

void Window::on_menu_event(std::string_view id) {
  if (id == "contact_support" && window_) emit("menu-contact-support");
}

// --- Page bridge -----------------------------------------------------------------------------

void Window::on_message(JSCValue* value, WebKitScriptMessageReply* raw) {
  Reply reply(raw, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    reply.send(error_envelope("Messages must be JSON text"));
    return;
  }
  GChars text(jsc_value_to_string(value));
  const Json message = Json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
  const auto field = [&](const char* key) -> std::string {
    if (!message.is_object()) return {};
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string op = field("op");
  if (op == "invoke") {
    invoke(field("name"), field("args"), std::move(reply));
  } else if (op == "ready") {
    reply.send(ok_envelope("null"));
    set_ready();
  } else if (op == "open_url") {
    open_url(field("url"));
    reply.send(ok_envelope("null"));
  } else if (op == "http_get") {
    http_get(field("url"), std::move(reply));
  } else {
    reply.send(error_envelope("Unknown message: " + op));
  }
}

void Window::invoke(std::string name, std::string args, Reply reply) {
  const commands::Command* command = commands::find_command(name);
  if (!command) {
    reply.send(envelope(commands::unknown_command(name)));
    return;
  }
  if (command->runs == commands::Runs::Inline) {
    reply.send(envelope(commands::dispatch(*command, context_, args)));
    return;
  }
  // Pool: the whole call moves to a worker; the reply comes back to the main thread.
  pool_.submit([command, &context = context_, args = std::move(args),
                reply = std::move(reply)]() mutable {
    std::string text = envelope(commands::dispatch(*command, context, args));
    post_to_main([reply = std::move(reply), text = std::move(text)]() mutable { reply.send(text); });
  });
}

void Window::set_ready() {
  ready_ = true;
  if (start_file_ && !start_file_sent_) {
    start_file_sent_ = true;
    webkit_web_view_evaluate_javascript(
        view_,
        ("window.__vellumark_open_at_start(" + json_text(Json(*start_file_)) + ")").c_str(), -1,
        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  while (ready_ && !pending_.empty()) {
    std::string script = std::move(pending_.front());
    pending_.pop_front();
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void Window::evaluate(std::string script) {
  if (!view_) return;
  if (!ready_) {
    if (pending_.size() >= kMaxPendingScripts) pending_.pop_front();
    pending_.push_back(std::move(script));
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Window::emit(std::string_view event) {
  evaluate("window.__vellumark_emit(" + json_text(Json(std::string(event))) + ")");
}

// --- Services for the page -------------------------------------------------------------------

void Window::open_url(const std::string& url) {
  if (is_openable_url(url) && opener_) opener_(url);
}

namespace {

struct HttpPending {
  std::unique_ptr<void, void (*)(void*)> reply;  // Window::Reply, type-erased (private type)
  GRef<SoupMessage> message;
};

}  // namespace

void Window::http_get(const std::string& url, Reply reply) {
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
      {new Reply(std::move(reply)), [](void* p) { delete static_cast<Reply*>(p); }},
      GRef<SoupMessage>::adopt(raw)};
  soup_session_send_and_read_async(
      http_.get(), raw, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<HttpPending> p(static_cast<HttpPending*>(data));
        auto& r = *static_cast<Reply*>(p->reply.get());
        GErr error;
        GBytesRef body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, error.out()));
        if (!body.get()) {
          r.send(error_envelope(std::string("Failed to fetch: ") + error.message()));
          return;
        }
        gsize size = 0;
        const auto* data_ptr = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
        Json out = {{"status", soup_message_get_status(p->message.get())},
                    {"body", std::string(data_ptr ? data_ptr : "", size)}};
        r.send(ok_envelope(json_text(out)));
      },
      pending);
}

void Window::serve_asset(WebKitURISchemeRequest* request) {
  std::string path;
  std::optional<ServedAsset> asset;
  int status = 404;
  const char* reason = "Not Found";
  try {
    if (asset_path_of(webkit_uri_scheme_request_get_uri(request), path)) {
      asset = config_.assets->get(path);
      if (asset) {
        status = 200;
        reason = "OK";
      }
    }
  } catch (const std::exception&) {
    status = 500;
    reason = "Internal Server Error";
  }
  auto* body = new std::string(asset ? std::move(asset->body) : std::string(reason));
  const std::string mime = asset ? asset->mime_type : "text/plain; charset=utf-8";
  GBytesRef bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             body));
  auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              config_.content_security_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

bool Window::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return false;  // responses: WebKit's default
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";
  std::string path;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (asset_path_of(target, path) || target.starts_with("about:") ||
       target.starts_with("data:") || target.starts_with("blob:"))) {
    webkit_policy_decision_use(decision);
    return true;
  }
  // Web links the user clicked open in the system browser; the view never leaves the app.
  if (is_openable_url(target) &&
      (webkit_navigation_action_is_user_gesture(action) ||
       webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)) {
    open_url(target);
  }
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace shell

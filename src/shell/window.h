// The one application window: a menu bar over a WebKit web view that shows the built-in
// interface from the app's URI scheme, and the page side of the command bridge (page_api.h).
// Main thread only: every method, every callback.
#pragma once

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/render_service.h"
#include "commands/table.h"
#include "shell/asset_store.h"
#include "shell/gobject.h"
#include "shell/pool.h"
#include "shell/page_reply.h"
#include "shell/reload_offer.h"
#include "shell/scheme_response.h"

namespace shell {

// Everything the window is built from; made once at start-up, before the window.
struct ShellConfig {
  std::string title;
  int width = 0, height = 0;
  // The smallest size of the page (the web view); 0 for none.
  int min_width = 0, min_height = 0;
  std::string start_url;
  std::string content_security_policy;
  std::shared_ptr<const AssetStore> assets;
};

// Opens an address in the system's handler (browser, mail, phone). Only called with addresses
// that pass is_openable_url.
using UrlOpener = std::function<void(const std::string& url)>;

class Window : public std::enable_shared_from_this<Window> {
 public:
  Window(ShellConfig config, commands::Context& context, WorkerPool& pool, UrlOpener opener,
         std::optional<std::string> start_file);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Builds the widgets and the web view and starts loading the interface. Throws
  // std::runtime_error when the window cannot be built.
  void create();
  // The native menu (product, "Edit", "Window", "Help"); part of the setup step.
  void build_menu();
  GtkWindow* gtk_window() const { return window_; }
  // Page commands (Runs::Render) go to `service` from now on; without one they run inline.
  void set_render_service(commands::RenderService* service) { render_ = service; }

  // Evaluates script in the page once it is ready (queued until then); failures are ignored.
  void evaluate(std::string script);
  // Runs `body` as the body of an asynchronous function in the page once it is ready (queued
  // until then, in order with evaluate) and hands its awaited result to `deliver`, called at
  // most once, on the main thread: a string result as it is, null or undefined as "null",
  // any other value as JSON text. Nothing is delivered when the call fails (the page drops a
  // promise that never settles, say; the failure is logged) or the window goes first.
  void call(std::string body, std::function<void(std::string answer)> deliver);
  // Emits an application event to every listener of the page, with a payload given as JSON
  // text; without one (empty) the handler gets undefined.
  void emit(std::string_view event, std::string_view payload_json = {});
  // Requests under the app scheme whose path starts with `prefix` go to `handler` instead of
  // the built-in files; the first matching route wins.
  void add_scheme_route(std::string prefix, SchemeHandler handler);
  // The menu-event handler: "contact_support" emits "menu-contact-support"; others are ignored.
  void on_menu_event(std::string_view id);
  // Quit, Close and the window manager's close button: the page is asked first (it may hold
  // the close while it asks about unsaved changes); a page that does not answer within a few
  // seconds, or is not ready, does not keep the window open.
  void request_close();
  // The page has stopped answering: offers to reload it (window_reload.cc). Shown once while
  // it is open.
  void offer_reload();

 private:
  // Each in the file named after its concern: page_router.cc, http_proxy.cc, asset_scheme.cc,
  // navigation_policy.cc; the menu in menu.cc.
  void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void invoke(std::string name, std::string args, PageReply reply);
  void http_get(const std::string& url, PageReply reply);
  void set_ready();
  void serve_scheme_request(WebKitURISchemeRequest* request);
  bool decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // A navigation to a file: URI is a file dropped onto the view (file_drop.cc): emits
  // "file-dropped" for a local file. Returns whether `uri` was a file: URI.
  bool open_dropped_file(const std::string& uri);
  void open_url(const std::string& url);
  // The page's requests to its window (window_ops.cc): close, hold_close, close_cancelled,
  // menu_state, add_recent, open_folder.
  void on_window_op(const std::string& action, const std::string& data_json);
  void close_now();
  bool on_delete_event();
  // WebKit's own context menu keeps only the editing items (context_menu.cc).
  bool filter_context_menu(WebKitContextMenu* menu);
  void set_menu_item_enabled(const std::string& id, bool enabled);
  // Ends the page's web process (whatever script holds it) and loads the interface again.
  void reload_page();

  ShellConfig config_;
  commands::Context& context_;
  WorkerPool& pool_;
  commands::RenderService* render_ = nullptr;
  UrlOpener opener_;
  std::optional<std::string> start_file_;

  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  GtkWidget* box_ = nullptr;
  WebKitWebView* view_ = nullptr;  // owned by the window
  GRef<WebKitWebContext> web_context_;
  GRef<WebKitUserContentManager> content_manager_;
  GRef<SoupSession> http_;
  GtkAccelGroup* accel_ = nullptr;  // owned by the window once added

  bool ready_ = false;
  bool close_allowed_ = false;  // the page agreed (or cannot answer): the next close goes through
  bool close_held_ = false;     // the page is asking the user about a close
  guint close_timer_ = 0;       // waits for the page's answer to a close request
  std::map<std::string, GtkWidget*> menu_items_;  // document items, by id; owned by the menu
  bool start_file_sent_ = false;
  struct PendingScript {
    std::string script;
    std::function<void(std::string)> deliver;  // set: a call(), else an evaluate()
  };
  std::deque<PendingScript> pending_;  // scripts held back until the page is ready
  void run_now(PendingScript script);
  GRef<GCancellable> calls_cancellable_;  // cancelled with the window: ends calls in flight
  struct SchemeRoute {
    std::string prefix;
    SchemeHandler handler;
  };
  std::vector<SchemeRoute> scheme_routes_;
  std::unique_ptr<ReloadOffer> reload_offer_;
};

}  // namespace shell

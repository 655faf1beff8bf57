// Start-up, in order: the shell's services (native dialogs, URL opener, HTTP client for the
// page), the command table, the configuration (built on a thread with an 8 MiB stack), the
// window and the setup step (menu; the automation bridge when asked for), then the main loop.
#include "shell/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/settings.h"
#include "bridge/automation.h"
#include "commands/pages.h"
#include "commands/pdf.h"
#include "commands/page_address.h"
#include "commands/render_service.h"
#include "commands/settings.h"
#include "commands/table.h"
#include "shell/asset_store.h"
#include "shell/automation.h"
#include "shell/font_route.h"
#include "shell/gobject.h"
#include "shell/gtk_dialogs.h"
#include "shell/main_thread.h"
#include "shell/page_image_route.h"
#include "shell/pool.h"
#include "shell/scripted_dialogs.h"
#include "shell/url_policy.h"
#include "shell/window.h"

namespace shell {
namespace {

constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;
constexpr unsigned kPoolThreads = 4;

ShellConfig build_config() {
  ShellConfig c;
  c.title = app::kProductName;
  c.width = app::kWindowWidth;
  c.height = app::kWindowHeight;
  c.min_width = app::kWindowMinWidth;
  c.min_height = app::kWindowMinHeight;
  c.start_url = std::string(kStartUrl);
  c.content_security_policy = std::string(kContentSecurityPolicy);
  c.assets = std::make_shared<const AssetStore>(embedded_assets());
  if (!c.assets->get("index.html")) throw std::runtime_error("the built-in interface has no index.html");
  return c;
}

// Runs build_config on a thread with an 8 MiB stack and waits for it.
ShellConfig build_config_on_big_stack() {
  struct Job {
    std::optional<ShellConfig> config;
    std::string error;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigStackBytes);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
          j->config = build_config();
        } catch (const std::exception& e) {
          j->error = e.what();
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  pthread_join(thread, nullptr);
  if (!job.config) {
    std::fprintf(stderr, "Failed to build the application configuration: %s\n", job.error.c_str());
    std::exit(101);
  }
  return std::move(*job.config);
}

void open_in_system(const std::string& url) {
  GErr error;
  if (!gtk_show_uri_on_window(nullptr, url.c_str(), GDK_CURRENT_TIME, error.out())) {
    std::fprintf(stderr, "Failed to open %s: %s\n", url.c_str(), error.message());
  }
}

}  // namespace

int run_app(int argc, char** argv, const std::optional<std::string>& file) {
  // The program name is the Wayland app id and the X11 WM_CLASS instance; desktops match it to
  // the installed desktop entry (app.vellumark.desktop.desktop, StartupWMClass the same id).
  // Set before GTK starts, which otherwise takes the executable's name.
  g_set_prgname(app::kAppIdentifier);
  g_set_application_name(app::kProductName);
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("error while running Vellumark: cannot open the display\n", stderr);
    return 1;
  }

  // 1. Services: native dialogs (scripted when a test asks for it), URL opener, HTTP client
  //    (the window's, limited to the product site).
  std::unique_ptr<commands::Dialogs> dialogs;
  GtkDialogs* gtk_dialogs = nullptr;
  if (const char* answers = std::getenv(kTestDialogsEnv); answers && *answers) {
    dialogs = std::make_unique<ScriptedDialogs>(answers);
  } else {
    auto d = std::make_unique<GtkDialogs>();
    gtk_dialogs = d.get();
    dialogs = std::move(d);
  }
  UrlOpener opener = &open_in_system;

  // 2. Whether the automation bridge listens: off unless asked for (bridge/automation.h).
  const bool remembered = commands::settings::automation_setting();
  const bridge::AutomationRequest automation =
      bridge::automation_request_from_process(argc, argv, remembered);

  // 3. The command table's context.
  commands::Context context;
  context.dialogs = dialogs.get();
  // Page work (opening, page images, thumbnails) runs on the render service's thread; the open
  // dialog's pool thread hands its document to it as well. Declared before the pool, so the
  // pool's threads are gone before the service stops.
  commands::RenderService render(context);
  context.describe = [&render](const std::string& path) {
    return render.call([&path](pdf_engine::render::DocumentCache& cache) {
      return commands::pages::describe_document(cache, path);
    });
  };
  WorkerPool pool(kPoolThreads);

  // A file given on the command line is opened as a dialog choice would be: absolute path,
  // directory remembered.
  std::optional<std::string> start_file;
  if (file) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(*file, ec);
    start_file = ec ? *file : absolute.string();
    commands::pdf::remember_open_directory(*start_file);
  }

  // 4. Configuration.
  ShellConfig config = build_config_on_big_stack();

  // 5. Run: the window, then the setup step (menu, bridge listener), then the main loop.
  auto window = std::make_shared<Window>(std::move(config), context, pool, opener, start_file);
  window->add_scheme_route(kStandardFontRoute, standard_font_route());
  window->add_scheme_route(kFallbackFontRoute, fallback_font_route(pool));
  window->add_scheme_route(std::string(commands::kPageImageRoute), page_image_route(render));
  window->add_scheme_route(std::string(commands::kWithdrawThumbnailsRoute),
                           withdraw_thumbnails_route(render));
  try {
    window->set_render_service(&render);
    window->create();
    if (gtk_dialogs) gtk_dialogs->set_parent(window->gtk_window());
    window->build_menu();
  } catch (const std::exception& e) {
    std::cerr << "error while running Vellumark: " << e.what() << "\n";
    return 1;
  }
  std::weak_ptr<Window> weak = window;
  context.emit = [weak](std::string event, std::string payload_json) {
    post_to_main([weak, event = std::move(event), payload = std::move(payload_json)] {
      if (auto w = weak.lock()) w->emit(event, payload);
    });
  };
  AutomationSwitch bridge_switch(
      automation, remembered,
      [weak](std::string script, bridge::Answers::Deliver deliver) {
        post_to_main([weak, script = std::move(script), deliver = std::move(deliver)]() mutable {
          if (auto w = weak.lock()) w->call(std::move(script), std::move(deliver));
        });
      },
      [weak](std::string status) {
        if (auto w = weak.lock()) w->emit("automation-changed", status);
      },
      // A page held by a script that never returns: the window offers to reload it.
      [weak] {
        post_to_main([weak] {
          if (auto w = weak.lock()) w->offer_reload();
        });
      });
  context.automation_status = [&bridge_switch] { return bridge_switch.status(); };
  context.set_automation = [&bridge_switch](bool enabled) {
    return bridge_switch.set_remembered(enabled);
  };
  // A bind failure is logged and the app runs on without the bridge; a listener thread that
  // cannot be started is fatal.
  if (!bridge_switch.start_if_asked()) {
    std::fputs("error while running Vellumark: the automation bridge's thread could not start\n",
               stderr);
    std::abort();
  }

  // SIGTERM and SIGINT end the main loop like Quit, so the window and its web processes are
  // torn down in order.
  for (int sig : {SIGTERM, SIGINT}) {
    g_unix_signal_add(sig, [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_CONTINUE;
    }, nullptr);
  }
  gtk_main();

  context.automation_status = nullptr;
  context.set_automation = nullptr;
  if (gtk_dialogs) gtk_dialogs->shutdown();
  return 0;
}

}  // namespace shell

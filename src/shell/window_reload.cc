// A page that has stopped answering (a script that never returns holds its web process): the
// window offers to reload it. Reloading ends the web process, so whatever script holds it stops,
// and loads the interface again; the page recalls its document and placed stamps at start.
#include <cstdio>

#include "shell/window.h"

namespace shell {

void Window::offer_reload() {
  if (!window_ || !view_) return;
  if (!reload_offer_) {
    reload_offer_ = std::make_unique<ReloadOffer>([this] { reload_page(); });
  }
  reload_offer_->show(window_);
}

void Window::reload_page() {
  if (!view_) return;
  std::fputs("[window] Reloading the page: it had stopped answering\n", stderr);
  std::fflush(stderr);
  // A close the page was holding is the old page's; the new one starts with none.
  close_held_ = false;
  ready_ = false;
  webkit_web_view_terminate_web_process(view_);
  webkit_web_view_load_uri(view_, config_.start_url.c_str());
}

}  // namespace shell

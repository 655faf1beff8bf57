// The page's requests to its window, and closing the window only once the page agrees: a close
// (menu, shortcut, window manager) is first told to the page as "menu-close" or "menu-quit";
// the page closes at once when nothing is unsaved, or holds the close while it asks the user.
#include <cmath>

#include <nlohmann/json.hpp>

#include "commands/render_service.h"

#include "shell/window.h"

namespace shell {
namespace {

// How long a page that neither closes nor holds may take before the window closes anyway.
constexpr guint kPageAnswerMs = 3000;

}  // namespace

void Window::request_close() {
  if (!window_) return;
  if (close_allowed_ || !ready_) {
    close_now();
    return;
  }
  emit("menu-quit");
  if (close_held_ || close_timer_) return;
  close_timer_ = g_timeout_add(
      kPageAnswerMs,
      [](gpointer self) -> gboolean {
        auto* w = static_cast<Window*>(self);
        w->close_timer_ = 0;
        if (!w->close_held_) w->close_now();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Window::close_now() {
  if (close_timer_) {
    g_source_remove(close_timer_);
    close_timer_ = 0;
  }
  close_allowed_ = true;
  if (window_) gtk_window_close(window_);
}

bool Window::on_delete_event() {
  if (close_allowed_) return false;  // let it close
  request_close();
  return !close_allowed_;  // request_close may have allowed it (page not ready)
}

void Window::set_menu_item_enabled(const std::string& id, bool enabled) {
  auto it = menu_items_.find(id);
  if (it != menu_items_.end()) gtk_widget_set_sensitive(it->second, enabled);
}

void Window::on_window_op(const std::string& action, const std::string& data_json) {
  const auto data = nlohmann::json::parse(data_json, nullptr, /*allow_exceptions=*/false);
  const auto flag = [&](const char* key) {
    return data.is_object() && data.contains(key) && data[key].is_boolean() && data[key].get<bool>();
  };
  const auto text = [&](const char* key) -> std::string {
    if (!data.is_object() || !data.contains(key) || !data[key].is_string()) return {};
    return data[key].get<std::string>();
  };
  if (action == "close") {
    close_held_ = false;
    close_now();
  } else if (action == "hold_close") {
    close_held_ = true;
    if (close_timer_) {
      g_source_remove(close_timer_);
      close_timer_ = 0;
    }
  } else if (action == "close_cancelled") {
    close_held_ = false;
  } else if (action == "menu_state") {
    set_menu_item_enabled("undo", flag("undo"));
    set_menu_item_enabled("redo", flag("redo"));
    set_menu_item_enabled("duplicate", flag("duplicate"));
    for (const char* id : {"stamp-larger", "stamp-smaller", "stamp-turn-right", "stamp-turn-left"}) {
      set_menu_item_enabled(id, flag("reshape"));
    }
    for (const char* id : {"save", "save-as", "flatten", "stamp-others"}) {
      set_menu_item_enabled(id, flag("save"));
    }
  } else if (action == "add_recent") {
    const std::string path = text("path");
    if (path.empty()) return;
    if (GChars uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)}) {
      gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri.get());
    }
  } else if (action == "first_page") {
    // The page image the page asks first for a document it opens: drawn ahead at the open.
    if (!render_ || !data.is_object() || !data.contains("scale") || !data["scale"].is_number()) return;
    const double scale = data["scale"].get<double>();
    if (!std::isfinite(scale) || scale <= 0) return;
    render_->set_first_page({.scale = scale,
                             .format = text("format") == "bmp" ? pdf_engine::render::ImageFormat::Bmp
                                                               : pdf_engine::render::ImageFormat::Png,
                             .hide_own_stamps = flag("hideOwnStamps")});
  } else if (action == "open_folder") {
    const std::string path = text("path");
    if (path.empty()) return;
    GChars folder{g_path_get_dirname(path.c_str())};
    if (GChars uri{g_filename_to_uri(folder.get(), nullptr, nullptr)}) {
      GErr error;
      if (!gtk_show_uri_on_window(window_, uri.get(), GDK_CURRENT_TIME, error.out())) {
        g_warning("Could not open %s: %s", folder.get(), error.message());
      }
    }
  }
}

}  // namespace shell

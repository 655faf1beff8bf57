// A file dropped onto the window from a file manager (a text/uri-list drag) reaches the web view
// as WebKit's own navigation to the file's URI: no part of the page takes the drop, so WebKit
// would load the file in place of the interface. The navigation policy hands such a navigation
// here instead; the page is told with the event "file-dropped" ({"path": local path}) and opens
// the file as "Open PDF" would.
#include <nlohmann/json.hpp>

#include "shell/page_reply.h"
#include "shell/window.h"
#include "util/utf8.h"

namespace shell {

bool Window::open_dropped_file(const std::string& uri) {
  if (!uri.starts_with("file:")) return false;
  GError* error = nullptr;
  gchar* path = g_filename_from_uri(uri.c_str(), nullptr, &error);
  if (!path) {  // not a local file (file://host/...): nothing to open
    g_clear_error(&error);
    return true;
  }
  const std::string text = util::lossy_utf8(path);
  g_free(path);
  emit("file-dropped", json_text(nlohmann::ordered_json{{"path", text}}));
  return true;
}

}  // namespace shell

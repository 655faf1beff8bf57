/*
 * Decodes the embedded PNG on the first request and gives that same pixbuf to later callers.
 */
#include "shell/app_icon.h"

#include <gio/gio.h>

#include <cstdio>

namespace shell {
namespace {

GdkPixbuf* decode(std::span<const unsigned char> png) {
  // The bytes are static: the stream borrows them.
  GInputStream* stream = g_memory_input_stream_new_from_data(png.data(),
                                                             static_cast<gssize>(png.size()), nullptr);
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, &error);
  g_object_unref(stream);
  if (!pixbuf) {
    std::fprintf(stderr, "Failed to load the application icon: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  return pixbuf;
}

}  // namespace

GdkPixbuf* app_icon() {
  // The static holds the one reference for the life of the process. A null result is kept too, so
  // a failed decode is logged once and not retried.
  static GdkPixbuf* const icon = decode(app_icon_png());
  return icon;
}

}  // namespace shell

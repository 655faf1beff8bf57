// The application icon, compiled into the executable: the 128x128 PNG of the bundle icons.
// It is every window's default icon and the About dialog's logo.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>

namespace shell {

// The PNG file's bytes (icons/128x128.png as built).
std::span<const unsigned char> app_icon_png();

// The icon decoded once, owned by this module for the life of the process (callers that keep
// it take their own reference). Null when the embedded file cannot be decoded.
GdkPixbuf* app_icon();

}  // namespace shell

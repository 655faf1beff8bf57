// Which addresses the window hands to the system, and which it fetches for the page. Pure
// checks, separate from GTK so they can be tested alone.
#pragma once

#include <string>
#include <string_view>

#include "app/product.h"

namespace shell {

// The scheme and host under which the built-in interface is served.
inline constexpr std::string_view kAppScheme = "vellumark";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kStartUrl = "vellumark://app/index.html";

// Images only from the app itself, data: and blob: URLs; connections (fetch, XHR, WebSocket)
// only to the app itself and the product web site (the feedback form);
// nothing else is restricted.
inline constexpr std::string_view kContentSecurityPolicy =
    "img-src 'self' data: blob:; connect-src 'self' " VM_PRODUCT_SITE_URL;

// True for web, "mailto:" and "tel:" addresses (scheme compared without regard to case).
bool is_openable_url(std::string_view url);

// True when `url` is an https address on the product web site's host (app::kProductSiteUrl),
// on the default port, without user information.
bool is_product_site_url(std::string_view url);

// The asset path of a request for the app's host, or nothing for another host. Leading
// slashes are dropped and "" means "index.html"; query and fragment are ignored.
bool asset_path_of(std::string_view url, std::string& path);

}  // namespace shell

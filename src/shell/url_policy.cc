/*
 * Classifies addresses by their text alone, with no network or GTK calls. The public checks first
 * compare the scheme from scheme_of(); those that also depend on the host then split the address
 * with authority_of() and compare the authority without regard to case.
 */
#include "shell/url_policy.h"

#include <cctype>

#include "app/settings.h"
#include "util/ascii.h"

namespace shell {
namespace {

std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    // The cast is needed because std::isalnum is undefined for negative char values, which
    // non-ASCII bytes can be.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return {};
    }
  }
  return util::ascii_lower(url.substr(0, colon));
}

// The authority of "scheme://authority/...", or nothing.
bool authority_of(std::string_view url, std::string_view& authority, std::string_view& rest) {
  const auto sep = url.find("://");
  if (sep == std::string_view::npos) return false;
  std::string_view after = url.substr(sep + 3);
  const auto end = after.find_first_of("/?#");
  authority = after.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : after.substr(end);
  return true;
}

}  // namespace

bool is_openable_url(std::string_view url) {
  const std::string s = scheme_of(url);
  return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

bool is_product_site_url(std::string_view url) {
  if (scheme_of(url) != "https") return false;
  std::string_view authority, rest, site_authority, site_rest;
  if (!authority_of(url, authority, rest)) return false;
  if (!authority_of(app::kProductSiteUrl, site_authority, site_rest)) return false;
  // No user information, no explicit port, and exactly the site's host.
  return util::ascii_lower(authority) == util::ascii_lower(site_authority);
}

bool asset_path_of(std::string_view url, std::string& path) {
  if (scheme_of(url) != kAppScheme) return false;
  std::string_view authority, rest;
  if (!authority_of(url, authority, rest)) return false;
  if (util::ascii_lower(authority) != kAppHost) return false;
  rest = rest.substr(0, rest.find_first_of("?#"));
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  path = rest.empty() ? std::string("index.html") : std::string(rest);
  return true;
}

}  // namespace shell

/*
 * Turns the text of an image or withdrawal address into typed values, and throws CommandError on
 * input it cannot accept. query_of cuts the query out of a whole address; either parser then walks
 * it pair by pair. Pairs are split at "&" and at the first "=" before percent-decoding, so an
 * encoded "&" or "=" inside a path stays part of the value. Numbers go through one strict reader
 * that tolerates no leftover text. No state is kept between calls.
 */
#include "commands/page_address.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "commands/error.h"

namespace commands {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; "+" stays "+" (the page encodes with encodeURIComponent).
std::string decoded(std::string_view text, std::string_view key) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text, so a trailing "%4" is refused like "%zz". For "%2F"
    // the digits 2 and 15 give 2 * 16 + 15 = 47, which is "/".
    const int hi = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) throw CommandError("Malformed percent-encoding in " + std::string(key));
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

template <typename T>
T number_of(const std::string& text, std::string_view key) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so "12x" is caught by the stop
  // position, and a value too large for T by the error code.
  if (text.empty() || error != std::errc() || stop != end) {
    throw CommandError("Invalid " + std::string(key) + ": " + text);
  }
  return value;
}

}  // namespace

// The fragment goes first, so a "?" after "#" never starts a query: "a?b=1#c?d" gives "b=1". The
// result is a view into the caller's text and must not outlive it.
std::string_view query_of(std::string_view url) {
  const size_t fragment = url.find('#');
  url = url.substr(0, fragment);
  const size_t mark = url.find('?');
  return mark == std::string_view::npos ? std::string_view() : url.substr(mark + 1);
}

PageImageAddress parse_page_image_query(std::string_view query) {
  std::optional<std::string> path, page, scale, format, lane, hide, ticket;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    // Values of unknown keys are decoded too, so a malformed escape fails the request even under
    // an ignored key. When a key is repeated, the last value wins.
    const std::string key = decoded(pair.substr(0, eq), "a key");
    const std::string value =
        eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1), key);
    if (key == "path") path = value;
    else if (key == "page") page = value;
    else if (key == "scale") scale = value;
    else if (key == "format") format = value;
    else if (key == "lane") lane = value;
    else if (key == "hide") hide = value;
    else if (key == "ticket") ticket = value;
  }
  if (!path || path->empty()) throw CommandError("Missing path");
  if (!page) throw CommandError("Missing page");
  if (!scale) throw CommandError("Missing scale");
  PageImageAddress address;
  address.path = std::move(*path);
  address.page_index = number_of<uint64_t>(*page, "page");
  address.scale = number_of<double>(*scale, "scale");
  // from_chars accepts "inf" and "nan" for a double, so they have to be refused here.
  if (!std::isfinite(address.scale)) throw CommandError("Invalid scale: " + *scale);
  if (format && *format == "bmp") {
    address.format = pdf_engine::render::ImageFormat::Bmp;
  } else if (format && *format != "png") {
    throw CommandError("Invalid format: " + *format);
  }
  if (lane && *lane == "thumbnail") {
    address.thumbnail = true;
  } else if (lane && *lane != "page") {
    throw CommandError("Invalid lane: " + *lane);
  }
  // An empty "hide=" counts as not given, whereas an empty "format=" or "lane=" is an error.
  if (hide && *hide == "own") {
    address.hide_own_stamps = true;
  } else if (hide && !hide->empty()) {
    throw CommandError("Invalid hide: " + *hide);
  }
  if (ticket) address.ticket = number_of<uint64_t>(*ticket, "ticket");
  return address;
}

std::vector<uint64_t> parse_withdraw_query(std::string_view query) {
  std::vector<uint64_t> tickets;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    if (decoded(pair.substr(0, eq), "a key") != "tickets" || eq == std::string_view::npos) continue;
    const std::string list = decoded(pair.substr(eq + 1), "tickets");
    for (size_t from = 0; !list.empty();) {
      const size_t comma = list.find(',', from);
      // For "7,12" this reads "7", then "12"; at the last item comma is npos and the oversized
      // count is cut at the end of the list. A trailing comma leaves an empty item, which
      // number_of refuses.
      tickets.push_back(number_of<uint64_t>(list.substr(from, comma - from), "ticket"));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  return tickets;
}

}  // namespace commands

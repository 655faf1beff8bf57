// Page images asked for by address under the app's scheme, so that the page receives image
// bytes instead of Base64 text through its script bridge:
//   vellumark://app/page-image?path=P&page=N&scale=S[&format=png|bmp][&lane=thumbnail][&hide=own]
//                              [&ticket=T][&v=...]
// P is the document's path, percent-encoded; N the 0-based page; S the scale; hide=own leaves
// out our own stamps (they are shown as placed stamps over the page instead); T (thumbnails) a
// number by which the page may withdraw the request while it waits:
//   vellumark://app/withdraw-thumbnails?tickets=T1,T2,...
// Other keys (such as a version that keeps the web view from reusing an older answer) are
// ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/render/image_format.h"

namespace commands {

inline constexpr std::string_view kPageImageRoute = "page-image";
inline constexpr std::string_view kWithdrawThumbnailsRoute = "withdraw-thumbnails";

struct PageImageAddress {
  std::string path;
  uint64_t page_index = 0;
  double scale = 0;
  pdf_engine::render::ImageFormat format = pdf_engine::render::ImageFormat::Png;
  bool thumbnail = false;  // served after the page, in the thumbnails' turn
  bool hide_own_stamps = false;
  uint64_t ticket = 0;  // 0: none
};

// Reads the query of such an address (the text after "?", without the fragment). Throws
// CommandError with a plain reason when a key is missing or malformed.
PageImageAddress parse_page_image_query(std::string_view query);

// The tickets of a withdrawal's query ("tickets=1,2,3"; none is an empty list). Throws
// CommandError when one is not a number.
std::vector<uint64_t> parse_withdraw_query(std::string_view query);

// The query part of a whole address ("" when it has none).
std::string_view query_of(std::string_view url);

}  // namespace commands

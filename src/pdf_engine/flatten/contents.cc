/*
 * Gathers a page's content streams, copying no data, so that rewrite_page can put them back by
 * reference between its own "q" and "Q" streams.
 */
#include "pdf_engine/flatten/contents.h"

namespace pdf_engine::flatten {

std::vector<QPDFObjectHandle> page_content_streams(QPDFObjectHandle page) {
  std::vector<QPDFObjectHandle> out;
  QPDFObjectHandle contents = page.getKey("/Contents");
  if (contents.isStream()) {
    out.push_back(contents);
  } else if (contents.isArray()) {
    for (auto& item : contents.getArrayAsVector()) {
      if (item.isStream()) out.push_back(item);
    }
  }
  return out;
}

}  // namespace pdf_engine::flatten

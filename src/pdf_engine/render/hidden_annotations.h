// Drawing a page without some of its annotations: those whose dictionary holds a given key
// are flagged Hidden for as long as a HiddenAnnotations lives, and get their own flags back
// when it ends, so the document (kept loaded for later pages) is left as it was.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "pdf_engine/pdfium/api.h"

namespace pdf_engine::render {

// The key (without its slash) of the annotations this program writes from a stamp; the window
// shows those as stamps it can edit and asks for pages without them.
inline constexpr const char* kOwnStampKeyName = "VellumarkStamp";

class HiddenAnnotations {
 public:
  // Hides the annotations of `page` that have `key`. Does nothing when the library lacks the
  // annotation functions (api.h, optional ones).
  HiddenAnnotations(const pdfium::Api& api, pdfium::FPDF_PAGE page, const char* key);
  ~HiddenAnnotations();
  HiddenAnnotations(const HiddenAnnotations&) = delete;
  HiddenAnnotations& operator=(const HiddenAnnotations&) = delete;

  // How many annotations are hidden.
  size_t count() const { return hidden_.size(); }

 private:
  const pdfium::Api& api_;
  std::vector<std::pair<pdfium::FPDF_ANNOTATION, int>> hidden_;  // annotation, its own flags
};

}  // namespace pdf_engine::render

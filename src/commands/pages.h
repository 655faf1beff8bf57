// Describing a document and its page images: the functions behind `open_pdf` (after its
// dialog), `open_pdf_direct`, `get_page` and `get_thumbnail`. Each loads the rendering library
// and the document itself and releases both before returning; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <string>

#include "pdf_engine/model/stamp.h"

namespace commands::pages {

// The scale of thumbnails: a 612 x 792 point page gives a 122 x 158 pixel image.
inline constexpr double kThumbnailScale = 0.2;

// The document at `path` (a native path, given back unchanged as `path`): its pages' sizes in
// points as PDFium reports them (single precision widened to double), and whether it carries
// digital signatures. Throws pdf_engine::EngineError with the user's text.
pdf_engine::model::DocumentInfo describe_document(const std::string& path);

// Page `page_index` (0-based) at `scale` as Base64 PNG text. Throws pdf_engine::EngineError.
std::string get_page(const std::string& path, uint64_t page_index, double scale);

// Page `page_index` at kThumbnailScale. Throws pdf_engine::EngineError.
std::string get_thumbnail(const std::string& path, uint64_t page_index);

}  // namespace commands::pages

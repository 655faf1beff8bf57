// Describing a document and its page images: the functions behind `open_pdf` (after its
// dialog), `open_pdf_direct`, `get_page` and `get_thumbnail`.
//
// The password typed for a file in this session (passwords.h) opens it. Each comes twice: over a DocumentCache that keeps the document loaded between calls (the
// window's render service), and standalone, loading the library and the document and releasing
// both before returning (the command line).
#pragma once

#include <cstdint>
#include <string>

#include "pdf_engine/model/stamp.h"
#include "pdf_engine/render/document_cache.h"

namespace commands::pages {

using pdf_engine::render::DocumentCache;

// The scale of thumbnails: a 612 x 792 point page gives a 122 x 158 pixel image.
inline constexpr double kThumbnailScale = 0.2;

// The document at `path` (a native path, given back unchanged as `path`): its pages' sizes in
// points as PDFium reports them (single precision widened to double; the pages are not
// loaded), and whether it carries digital signatures. Throws pdf_engine::EngineError with the
// user's text.
pdf_engine::model::DocumentInfo describe_document(DocumentCache& cache, const std::string& path);
pdf_engine::model::DocumentInfo describe_document(const std::string& path);

using pdf_engine::render::DrawOptions;

// Page `page_index` (0-based) at `scale` as Base64 PNG text, leaving out what `options` says.
// Throws pdf_engine::EngineError.
std::string get_page(DocumentCache& cache, const std::string& path, uint64_t page_index,
                     double scale, const DrawOptions& options = {});
std::string get_page(const std::string& path, uint64_t page_index, double scale,
                     const DrawOptions& options = {});

// Page `page_index` at `scale` as an image file of `format` (bytes, not Base64), as the window
// serves it to the page by address (page_address.h). Throws pdf_engine::EngineError.
std::string page_file(DocumentCache& cache, const std::string& path, uint64_t page_index,
                      double scale, pdf_engine::render::ImageFormat format,
                      const DrawOptions& options = {});

// Page `page_index` at kThumbnailScale. Throws pdf_engine::EngineError.
std::string get_thumbnail(DocumentCache& cache, const std::string& path, uint64_t page_index,
                          const DrawOptions& options = {});
std::string get_thumbnail(const std::string& path, uint64_t page_index,
                          const DrawOptions& options = {});

// Opens the document at `path` with `password` and describes it; the password is then used
// for that file's pages (and by saving and flattening, through passwords.h) for the rest of
// the session, in memory only. A wrong one fails like describe_document and is not kept.
pdf_engine::model::DocumentInfo unlock_document(DocumentCache& cache, const std::string& path,
                                                const std::string& password);

}  // namespace commands::pages

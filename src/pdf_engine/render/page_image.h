// One page of a PDF as a picture: drawn by PDFium (page, annotations, form fields), then
// encoded as PNG and returned as Base64 text.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>

#include "pdf_engine/pdfium/document.h"
#include "pdf_engine/pdfium/pdfium.h"
#include "util/image.h"

namespace pdf_engine::render {

// What a page image leaves out.
struct DrawOptions {
  // The annotations this program wrote from stamps (hidden_annotations.h), for a window that
  // shows them as stamps of its own; other annotations are drawn as always.
  bool hide_own_stamps = false;
  auto operator<=>(const DrawOptions&) const = default;
};

// Draws the page at the 0-based `page_index` of a loaded document at `scale` (pixel_size.h) on
// a white background: the page with its annotations, then, when `form` is not null, its form
// fields, leaving out what `options` says. Returns 8-bit RGBA pixels. Throws EngineError
// "Failed to get page N: " or "Failed to render page: " + the reason.
util::Pixels draw_page(const pdfium::Api& api, const pdfium::Document& document,
                       pdfium::FPDF_FORMHANDLE form, uint64_t page_index, double scale,
                       const DrawOptions& options = {});

// The Base64 text (RFC 4648, padded, no line breaks) of the pixels as PNG. Throws EngineError
// "Failed to encode PNG: " + the encoder's reason.
std::string page_image_text(const util::Pixels& pixels);

// Loads PDFium (create_pdfium), opens `path`, draws the page (with its form fields) and returns
// its page_image_text. Page, form environment, document and library are released on every
// path. Throws EngineError with the user's text: create_pdfium's, "Failed to open PDF: ",
// "Failed to get page N: ", "Failed to render page: ", "Failed to encode PNG: " + the reason.
std::string render_page(const std::filesystem::path& path, uint64_t page_index, double scale);

// The same with a library handle the caller owns (the handle is not released).
std::string render_page(const pdfium::Pdfium& pdfium, const std::filesystem::path& path,
                        uint64_t page_index, double scale);

}  // namespace pdf_engine::render

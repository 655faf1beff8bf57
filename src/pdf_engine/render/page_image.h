// One page of a PDF as a PNG picture, returned as Base64 text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pdf_engine/pdfium/pdfium.h"

namespace pdf_engine::render {

// Loads PDFium (create_pdfium), opens `path`, renders the page at the 0-based `page_index` at
// `scale` (pixel_size.h) on a white background with its annotations and form fields, and
// returns the Base64 text (RFC 4648, padded, no line breaks) of an 8-bit RGBA PNG. Page,
// document and library are released on every path. Throws EngineError with the user's text:
// create_pdfium's, "Failed to open PDF: ", "Failed to get page N: ", "Failed to render page: ",
// "Failed to encode PNG: " + the reason.
std::string render_page(const std::filesystem::path& path, uint64_t page_index, double scale);

// The same with a library handle the caller owns (the handle is not released).
std::string render_page(const pdfium::Pdfium& pdfium, const std::filesystem::path& path,
                        uint64_t page_index, double scale);

}  // namespace pdf_engine::render

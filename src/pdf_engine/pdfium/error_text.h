// PDFium's error codes (FPDF_GetLastError) as the plain texts PDFium documents for them.
#pragma once

#include <string>

namespace pdf_engine::pdfium {

// The text for `code`; `fallback` is used when the code says success or is unknown to us
// (a call failed without PDFium recording why).
std::string error_text(unsigned long code, const std::string& fallback = "Unknown error");

}  // namespace pdf_engine::pdfium

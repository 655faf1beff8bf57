/*
 * Draws a page into a PDFium bitmap and copies it out as RGBA pixels, which page_image_text turns
 * into Base64 PNG. draw_page works on a document someone else keeps open, while the render_page
 * overloads open one for a single picture. Both rely on declaration order for cleanup: what is
 * opened later is closed first.
 */
#include "pdf_engine/render/page_image.h"

#include <cstring>
#include <optional>

#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/document.h"
#include "pdf_engine/pdfium/error_text.h"
#include "pdf_engine/render/image_format.h"
#include "pdf_engine/render/hidden_annotations.h"
#include "pdf_engine/render/pixel_size.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdf_engine::render {
namespace {

constexpr pdfium::FPDF_DWORD kWhite = 0xFFFFFFFF;  // ARGB

// Call it straight after the failing step, as it reads PDFium's last error, which a later call
// could replace.
[[noreturn]] void render_failed(const pdfium::Api& api, const std::string& fallback) {
  throw EngineError("Failed to render page: " + pdfium::error_text(api.FPDF_GetLastError(), fallback));
}

// Copies PDFium's BGRA rows (which may be padded to `stride`) into tight RGBA rows.
util::Pixels to_rgba(const unsigned char* bgra, int stride, PixelSize size) {
  util::Pixels pixels{size.width, size.height, 4, {}};
  pixels.data.resize(static_cast<size_t>(size.width) * size.height * 4);
  auto* out = reinterpret_cast<unsigned char*>(pixels.data.data());
  for (int y = 0; y < size.height; ++y) {
    // Rows start `stride` bytes apart, which may exceed the pixels' own bytes: with width 3 and
    // stride 16, rows start at 0 and 16 and 12 bytes of each are read.
    const unsigned char* row = bgra + static_cast<size_t>(y) * stride;
    for (int x = 0; x < size.width; ++x, row += 4, out += 4) {
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
      out[3] = row[3];
    }
  }
  return pixels;
}

}  // namespace

util::Pixels draw_page(const pdfium::Api& api, const pdfium::Document& document,
                       pdfium::FPDF_FORMHANDLE form, uint64_t page_index, double scale,
                       const DrawOptions& options) {
  check_scale(scale);
  const pdfium::Page page = document.page(page_index, form);
  // Declared after `page`, so it is destroyed first and restores the flags while the page is still
  // open. It lives until the return, which keeps the annotations hidden through both drawing
  // calls.
  std::optional<HiddenAnnotations> hidden;
  if (options.hide_own_stamps) hidden.emplace(api, page.handle(), kOwnStampKeyName);
  // Throws for a refused size before a bitmap is allocated. A 612 x 792 page at scale 2 gives 1224
  // x 1584.
  const PixelSize size = pixel_size(page.width(), page.height(), scale);

  const pdfium::Bitmap bitmap(api, size.width, size.height);
  if (!bitmap) render_failed(api, "could not create the bitmap");
  if (!api.FPDFBitmap_FillRect(bitmap.handle(), 0, 0, size.width, size.height, kWhite)) {
    render_failed(api, "could not clear the bitmap");
  }
  api.FPDF_RenderPageBitmap(bitmap.handle(), page.handle(), 0, 0, size.width, size.height, 0,
                            pdfium::FPDF_ANNOT);
  // Form fields are drawn by the form environment, over the page.
  if (form) {
    api.FPDF_FFLDraw(form, bitmap.handle(), page.handle(), 0, 0, size.width, size.height, 0,
                     pdfium::FPDF_ANNOT);
  }
  // The buffer is valid only until the next call into the library: read the stride first,
  // then copy the pixels out at once.
  const int stride = api.FPDFBitmap_GetStride(bitmap.handle());
  const auto* buffer = static_cast<const unsigned char*>(api.FPDFBitmap_GetBuffer(bitmap.handle()));
  // to_rgba reads width * 4 bytes from each row, so a shorter stride would send it past the row:
  // width 100 needs at least 400.
  if (!buffer || stride < size.width * 4) render_failed(api, "the bitmap has no pixels");
  return to_rgba(buffer, stride, size);
}

std::string page_image_text(const util::Pixels& pixels) {
  return util::base64_encode(encode_image(pixels, ImageFormat::Png));
}

std::string render_page(const pdfium::Pdfium& pdfium, const std::filesystem::path& path,
                        uint64_t page_index, double scale) {
  check_scale(scale);
  const pdfium::Api& api = pdfium.api();
  const pdfium::Document document(pdfium, path);
  // Declared outside the block so the pixels outlive the form environment, which is closed before
  // encoding starts.
  util::Pixels pixels;
  {
    const pdfium::FormFill form(api, document);
    pixels = draw_page(api, document, form.handle(), page_index, scale);
  }
  return page_image_text(pixels);
}

std::string render_page(const std::filesystem::path& path, uint64_t page_index, double scale) {
  // Checked here as well as in the overload below, so a bad scale is refused before the library is
  // loaded.
  check_scale(scale);
  // Outlives the document, which the other overload opens and closes within its own call.
  const pdfium::Pdfium pdfium = pdfium::create_pdfium();
  return render_page(pdfium, path, page_index, scale);
}

}  // namespace pdf_engine::render

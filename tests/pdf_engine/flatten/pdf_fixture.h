// What the flattening tests need beyond the shared fixtures (fixtures/pdf_fixtures.h): PDFs
// built object by object, the page images they compare, and how two page images differ.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "fixtures/pdf_fixtures.h"

namespace vm_test {

// A document under construction. Objects are written in PDF syntax and parsed by qpdf, so a
// fixture reads like the file it makes.
class PdfBuilder {
 public:
  PdfBuilder();
  QPDF& doc() { return *doc_; }

  // A PDF object from its syntax, e.g. "<< /Type /Font /BaseFont /Courier >>".
  QPDFObjectHandle parse(const std::string& text);
  // The same, made an indirect object.
  QPDFObjectHandle add(const std::string& text);
  // A new indirect stream with `data` stored as given and `dict` (PDF syntax) as its dictionary.
  QPDFObjectHandle stream(const std::string& data, const std::string& dict = "<< >>");
  // Appends a page of the given size with one content stream and `resources` (PDF syntax, or
  // empty for none).
  QPDFObjectHandle add_page(const std::string& content, const std::string& resources,
                            double width = 300, double height = 300);
  // A stamp annotation on `page` (appended to its /Annots) whose /AP /N is `form`.
  QPDFObjectHandle add_stamp(QPDFObjectHandle page, const std::string& rect, QPDFObjectHandle form,
                             const std::string& extra = "");
  // A form XObject for an appearance.
  QPDFObjectHandle form(const std::string& content, const std::string& bbox,
                        const std::string& resources = "<< >>", const std::string& extra = "");

  // Writes the document (uncompressed unless asked, fixed /ID). With `object_streams` the file
  // gets a cross-reference stream.
  void write(const std::filesystem::path& path, bool object_streams = false);

 private:
  std::unique_ptr<QPDF> doc_;
};

// Page `index` (from 0) in page-tree order.
QPDFObjectHandle page_of(QPDF& doc, int index);

// Writes a loaded document back, uncompressed, fixed /ID.
void write(QPDF& doc, const std::filesystem::path& path);

// Renders one page (1-based) as these tests compare pages: the whole media box, grey unless
// `colour`, at `dpi` (72: one pixel is one point).
fixtures::Raster render(const std::filesystem::path& pdf, int page = 1, bool colour = false,
                        bool hide_annotations = false, int dpi = 72);

// The same page rendered by MuPDF (mutool draw, grey, annotations shown), a second opinion.
fixtures::Raster render_mupdf(const std::filesystem::path& pdf, int page = 1, int dpi = 72);

// A box in PDF points (left, bottom, right, top), page height to turn it into pixel rows.
struct Box {
  double left, bottom, right, top;
};

// Pixels whose channels differ by more than `tolerance`, counted inside or outside `box`
// (scaled by dpi/72, grown by `margin` pixels to allow for anti-aliasing at the edges).
struct Difference {
  long inside = 0, outside = 0;
};
Difference compare(const fixtures::Raster& a, const fixtures::Raster& b, const Box& box,
                   double page_height, int tolerance = 40, int margin = 2, int dpi = 72);
long count_different(const fixtures::Raster& a, const fixtures::Raster& b, int tolerance = 40);

}  // namespace vm_test

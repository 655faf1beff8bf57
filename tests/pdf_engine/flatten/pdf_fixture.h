// Small PDFs built in memory for engine tests, and page images to check what a PDF shows.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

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

// Loads a PDF with warnings kept quiet.
std::unique_ptr<QPDF> load(const std::filesystem::path& path);

// Page `index` (from 0) in page-tree order.
QPDFObjectHandle page_of(QPDF& doc, int index);

// Writes a loaded document back, uncompressed, fixed /ID.
void write(QPDF& doc, const std::filesystem::path& path);

// A page image: rows top to bottom, `channels` bytes per pixel (1 grey, 3 RGB).
struct Raster {
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> pixels;
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
  }
};

// Renders one page (1-based) with pdftoppm at 72 dpi, so one pixel is one point.
Raster render(const std::filesystem::path& pdf, int page = 1, bool colour = false,
              bool hide_annotations = false, int dpi = 72);

// The same page rendered by MuPDF (mutool draw, grey, annotations shown), a second opinion.
Raster render_mupdf(const std::filesystem::path& pdf, int page = 1, int dpi = 72);

// A box in PDF points (left, bottom, right, top), page height to turn it into pixel rows.
struct Box {
  double left, bottom, right, top;
};

// Pixels whose channels differ by more than `tolerance`, counted inside or outside `box`
// (scaled by dpi/72, grown by `margin` pixels to allow for anti-aliasing at the edges).
struct Difference {
  long inside = 0, outside = 0;
};
Difference compare(const Raster& a, const Raster& b, const Box& box, double page_height,
                   int tolerance = 40, int margin = 2, int dpi = 72);
long count_different(const Raster& a, const Raster& b, int tolerance = 40);

// Runs a shell command; returns its exit status and fills `output` with stdout and stderr.
int run(const std::string& command, std::string* output = nullptr);

// A fresh empty directory for one test, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Shell quoting for a path.
std::string quote(const std::filesystem::path& path);

}  // namespace vm_test

/*
 * Builds small PDFs with qpdf, renders their pages, and counts the pixels in which two renderings
 * differ. PdfBuilder turns PDF syntax into objects of the one document it owns; larger pieces are
 * put together as text, with references to objects made earlier, so such text is valid only within
 * the same builder. A test usually adds a page, then stamps on it, writes the file, and passes its
 * path to the render functions. The images that come back go to the comparison functions, which
 * expect both to have the same size and channels.
 */
#include "pdf_engine/flatten/pdf_fixture.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include <qpdf/QPDFWriter.hh>

namespace vm_test {

PdfBuilder::PdfBuilder() : doc_(std::make_unique<QPDF>()) {
  doc_->setSuppressWarnings(true);
  doc_->emptyPDF();
}

QPDFObjectHandle PdfBuilder::parse(const std::string& text) {
  return QPDFObjectHandle::parse(doc_.get(), text);
}

QPDFObjectHandle PdfBuilder::add(const std::string& text) {
  return doc_->makeIndirectObject(parse(text));
}

QPDFObjectHandle PdfBuilder::stream(const std::string& data, const std::string& dict) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(doc_.get());
  QPDFObjectHandle d = parse(dict);
  // Stored as given: a /Filter in `dict` describes `data` as it stands.
  s.replaceStreamData(data, d.getKey("/Filter"), d.getKey("/DecodeParms"));
  // Copies the remaining entries one by one. The two filter keys are left out because
  // replaceStreamData has already set them.
  for (const auto& key : d.getKeys()) {
    if (key != "/Filter" && key != "/DecodeParms") s.getDict().replaceKey(key, d.getKey(key));
  }
  return s;
}

QPDFObjectHandle PdfBuilder::add_page(const std::string& content, const std::string& resources,
                                      double width, double height) {
  std::ostringstream text;
  text << "<< /Type /Page /MediaBox [0 0 " << width << ' ' << height << "] /Contents "
       << stream(content).unparse();
  // Without resources the key is left out altogether, so the page can inherit them from the page
  // tree.
  if (!resources.empty()) text << " /Resources " << resources;
  text << " >>";
  QPDFObjectHandle page = add(text.str());
  doc_->addPage(page, false);
  return page;
}

QPDFObjectHandle PdfBuilder::add_stamp(QPDFObjectHandle page, const std::string& rect,
                                       QPDFObjectHandle form, const std::string& extra) {
  QPDFObjectHandle annot = add("<< /Type /Annot /Subtype /Stamp /Rect " + rect + " /AP << /N " +
                               form.unparse() + " >> /F 4 " + extra + " >>");
  QPDFObjectHandle annots = page.getKey("/Annots");
  // An indirect array also passes this test and is then appended to in place; only a page without
  // an array gets a new one.
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annots);
  }
  annots.appendItem(annot);
  return annot;
}

QPDFObjectHandle PdfBuilder::form(const std::string& content, const std::string& bbox,
                                  const std::string& resources, const std::string& extra) {
  return stream(content, "<< /Type /XObject /Subtype /Form /BBox " + bbox + " /Resources " +
                             resources + " " + extra + " >>");
}

void PdfBuilder::write(const std::filesystem::path& path, bool object_streams) {
  QPDFWriter w(*doc_, path.c_str());
  w.setStaticID(true);
  // With the next setting this passes stream data through as stored, so deliberately damaged
  // streams reach the file unchanged.
  w.setDecodeLevel(qpdf_dl_none);
  w.setStreamDataMode(qpdf_s_preserve);
  if (object_streams) w.setObjectStreamMode(qpdf_o_generate);
  w.write();
}

QPDFObjectHandle page_of(QPDF& doc, int index) { return doc.getAllPages().at(index); }

void write(QPDF& doc, const std::filesystem::path& path) {
  QPDFWriter w(doc, path.c_str());
  w.setStaticID(true);
  w.setDecodeLevel(qpdf_dl_none);
  w.setStreamDataMode(qpdf_s_preserve);
  w.write();
}

fixtures::Raster render(const std::filesystem::path& pdf, int page, bool colour,
                        bool hide_annotations, int dpi) {
  return fixtures::render(pdf, page,
                          {.dpi = dpi,
                           .colour = colour,
                           .crop_box = false,
                           .hide_annotations = hide_annotations});
}

fixtures::Raster render_mupdf(const std::filesystem::path& pdf, int page, int dpi) {
  fixtures::TempDir dir;
  std::string command = "mutool draw -q -r " + std::to_string(dpi) + " -c gray -o " +
                        fixtures::quote(dir / "page.pgm") + " " + fixtures::quote(pdf) + " " +
                        std::to_string(page);
  std::string output;
  if (fixtures::run(command, &output) != 0) {
    throw std::runtime_error(command + " failed: " + output);
  }
  // Must be read while `dir` is still in scope, since the image lies in that temporary directory.
  fixtures::Raster r = fixtures::read_pnm(dir / "page.pgm");
  if (r.channels != 1) throw std::runtime_error("unreadable image from " + command);
  return r;
}

namespace {
// One channel beyond the tolerance is enough. Callers check first that both images have the same
// shape, because `a` alone sets the number of channels read.
bool differs(const fixtures::Raster& a, const fixtures::Raster& b, int x, int y, int tolerance) {
  for (int c = 0; c < a.channels; ++c) {
    if (std::abs(a.at(x, y)[c] - b.at(x, y)[c]) > tolerance) return true;
  }
  return false;
}
}  // namespace

Difference compare(const fixtures::Raster& a, const fixtures::Raster& b, const Box& box,
                   double page_height, int tolerance, int margin, int dpi) {
  if (a.width != b.width || a.height != b.height || a.channels != b.channels) {
    throw std::runtime_error("images of different sizes");
  }
  double s = dpi / 72.0;
  double left = box.left * s - margin, right = box.right * s + margin;
  // PDF measures upwards and rows count downwards, so the box's top gives the smaller row. On a
  // 300 point page at 72 dpi with margin 2, top 170 and bottom 130 become 128 and 172.
  double top = (page_height - box.top) * s - margin, bottom = (page_height - box.bottom) * s + margin;
  Difference d;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!differs(a, b, x, y, tolerance)) continue;
      // Pixel x covers x to x + 1, so a pixel that the grown box only partly covers still counts
      // as inside.
      bool in = x + 1 > left && x < right && y + 1 > top && y < bottom;
      ++(in ? d.inside : d.outside);
    }
  }
  return d;
}

long count_different(const fixtures::Raster& a, const fixtures::Raster& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.channels != b.channels) return -1;
  long n = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) n += differs(a, b, x, y, tolerance);
  }
  return n;
}

}  // namespace vm_test

// Page image figures: milliseconds per get_page at scale 1 and per get_thumbnail, each call
// loading the library and parsing the document as the app does, beside pdftoppm rendering the
// same page (`pdftoppm -r 72 -f N -l N -png`, and -r 14.4 for the thumbnail size), on a typical
// page and on a page of a 2,000-page document. Run from the repository root (lib/ is searched).
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "commands/pages.h"

namespace fs = std::filesystem;

namespace {

// The median of `runs` timings of `work`, in milliseconds, after one warm-up run.
double median_ms(int runs, const std::function<void()>& work) {
  work();
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A document of `pages` A4 pages of text in a standard font (compressed streams, like most).
void make_long_document(const fs::path& path, int pages) {
  QPDF doc;
  doc.emptyPDF();
  auto font = doc.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
  auto resources = doc.makeIndirectObject(
      QPDFObjectHandle::parse(&doc, "<< /Font << /F1 " + font.unparse() + " >> >>"));
  for (int i = 0; i < pages; ++i) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      text += "BT /F1 11 Tf 56 " + std::to_string(780 - line * 18) + " Td (Page " +
              std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
              ": the quick brown fox jumps over the lazy dog.) Tj ET\n";
    }
    auto page = doc.makeIndirectObject(QPDFObjectHandle::parse(
        &doc, "<< /Type /Page /MediaBox [0 0 595 842] /Resources " + resources.unparse() + " >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, text));
    doc.addPage(page, false);
  }
  QPDFWriter w(doc, path.c_str());
  w.setStaticID(true);
  w.setCompressStreams(true);
  w.write();
}

void run_or_die(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_render: failed: %s\n", command.c_str());
    std::exit(1);
  }
}

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

void bench_page(const std::string& label, const fs::path& pdf, uint64_t index, int runs,
                const fs::path& scratch) {
  const std::string path = pdf.string();
  const std::string page = std::to_string(index + 1);
  const double get_page = median_ms(runs, [&] { commands::pages::get_page(path, index, 1.0); });
  const double thumbnail = median_ms(runs, [&] { commands::pages::get_thumbnail(path, index); });
  const std::string args =
      " -f " + page + " -l " + page + " -png " + quote(pdf) + " " + quote(scratch / "out");
  const double poppler = median_ms(runs, [&] { run_or_die("pdftoppm -r 72" + args); });
  const double poppler_small = median_ms(runs, [&] { run_or_die("pdftoppm -r 14.4" + args); });
  std::printf("%-34s %10.1f %10.1f %6.2fx %12.1f %10.1f %6.2fx\n", label.c_str(), get_page,
              poppler, get_page / poppler, thumbnail, poppler_small, thumbnail / poppler_small);
}

}  // namespace

int main() {
  const fs::path scratch = fs::temp_directory_path() / "vellumark-bench-render";
  fs::create_directories(scratch);
  const fs::path long_pdf = scratch / "2000-pages.pdf";
  make_long_document(long_pdf, 2000);

  std::printf("ms per call (median), library load and document parse included\n");
  std::printf("%-34s %10s %10s %7s %12s %10s %7s\n", "page", "get_page", "pdftoppm", "ratio",
              "get_thumbnail", "pdftoppm", "ratio");
  std::printf("%-34s %10s %10s %7s %12s %10s %7s\n", "", "(scale 1)", "(-r 72)", "",
              "(scale 0.2)", "(-r 14.4)", "");
  const fs::path typical = "/usr/share/doc/python-reportlab-doc/reportlab-userguide.pdf";
  if (fs::exists(typical)) bench_page("reportlab user guide, page 2", typical, 1, 15, scratch);
  const fs::path text = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
  if (fs::exists(text)) bench_page("libtasn1 manual, page 10", text, 9, 15, scratch);
  bench_page("2,000-page document, page 1", long_pdf, 0, 15, scratch);
  bench_page("2,000-page document, page 1,500", long_pdf, 1499, 15, scratch);
  fs::remove_all(scratch);
  return 0;
}

// Page image figures, beside pdftoppm rendering the same page (`pdftoppm -r 72 -f N -l N -png`,
// and -r 14.4 for the thumbnail size), on a typical page and on pages of a 2,000-page document:
// - per call: each get_page / get_thumbnail loads the library and parses the document (the
//   command line's way, and the window's before the render service);
// - kept: the window's render service, which keeps the document loaded (DocumentCache): the
//   open (page sizes + signature answer), the first page after it, a page flip, a thumbnail;
// - memory: resident set after opening and showing page 1, a small document against the
//   2,000-page one, each measured in a child process of its own.
// Run from the repository root (lib/ is searched).
#include <sys/wait.h>
#include <unistd.h>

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
#include "pdf_engine/render/document_cache.h"
#include "pdf_engine/render/png_writer.h"
#include "util/image.h"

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

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long resident_kib() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

// Resident memory (KiB) of a fresh process (this program run again with --memory) that opened
// `pdf` in a DocumentCache and drew page 1 at scale 1, as the window does after an open. A new
// process, not a fork: the image library's threads do not survive a fork.
long memory_with_document_open(const fs::path& pdf) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  std::FILE* child = popen((quote(self) + " --memory " + quote(pdf)).c_str(), "r");
  if (!child) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  pclose(child);
  return kib;
}

int print_memory_with_document_open(const char* pdf) {
  pdf_engine::render::DocumentCache cache;
  commands::pages::describe_document(cache, pdf);
  commands::pages::get_page(cache, pdf, 0, 1.0);
  std::printf("%ld\n", resident_kib());
  return 0;
}

// The render service's figures for one document: open, first page, page flip, thumbnail
// (medians of `runs`, each open on a fresh cache so nothing is loaded before it).
void bench_kept(const std::string& label, const fs::path& pdf, uint64_t flip_from, int runs,
                const fs::path& scratch) {
  const std::string path = pdf.string();
  std::vector<double> open_ms, first_ms, flip_ms, thumb_ms;
  for (int i = 0; i <= runs; ++i) {
    pdf_engine::render::DocumentCache cache;
    auto start = std::chrono::steady_clock::now();
    const auto info = commands::pages::describe_document(cache, path);
    const double open = ms_since(start);
    start = std::chrono::steady_clock::now();
    commands::pages::get_page(cache, path, 0, 1.0);
    const double first = ms_since(start);
    const uint64_t from = std::min<uint64_t>(flip_from, info.page_count - 1);
    commands::pages::get_page(cache, path, from, 1.0);
    start = std::chrono::steady_clock::now();
    commands::pages::get_page(cache, path, std::min<uint64_t>(from + 1, info.page_count - 1), 1.0);
    const double flip = ms_since(start);
    start = std::chrono::steady_clock::now();
    commands::pages::get_thumbnail(cache, path, std::min<uint64_t>(from + 2, info.page_count - 1));
    const double thumb = ms_since(start);
    if (i == 0) continue;  // warm-up
    open_ms.push_back(open);
    first_ms.push_back(first);
    flip_ms.push_back(flip);
    thumb_ms.push_back(thumb);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double poppler = median_ms(runs, [&] {
    run_or_die("pdftoppm -r 72 -f 2 -l 2 -png " + quote(pdf) + " " + quote(scratch / "out"));
  });
  const double mupdf = median_ms(runs, [&] {
    run_or_die("mutool draw -q -r 72 -o " + quote(scratch / "out.png") + " " + quote(pdf) + " 2 2>/dev/null");
  });
  std::printf("%-34s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %7.2fx %7.2fx\n", label.c_str(),
              median(open_ms), median(first_ms), median(flip_ms), median(thumb_ms), poppler, mupdf,
              median(open_ms) / poppler, median(flip_ms) / poppler);
}

// The page's pixels (8-bit RGBA) at `scale`, read back from the cache's uncompressed BMP file.
util::Pixels page_pixels(const fs::path& pdf, uint64_t index, double scale) {
  pdf_engine::render::DocumentCache cache;
  const std::string bmp = cache.page_file(pdf, index, scale, pdf_engine::render::ImageFormat::Bmp);
  util::Pixels p;
  const auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bmp[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
  };
  p.width = static_cast<int>(u32(18));
  p.height = -static_cast<int32_t>(u32(22));  // stored top-down
  p.channels = 4;
  p.data.assign(bmp, u32(10), std::string::npos);
  for (size_t i = 0; i < p.data.size(); i += 4) std::swap(p.data[i], p.data[i + 2]);
  return p;
}

// The encoders a page image can go through, on the same pixels: ms (median) and bytes.
void bench_encoders(const std::string& label, const fs::path& pdf, uint64_t index, double scale) {
  using pdf_engine::render::PngRowFilter;
  using pdf_engine::render::PngSettings;
  const util::Pixels pixels = page_pixels(pdf, index, scale);
  struct Way {
    const char* name;
    std::function<std::string()> encode;
  };
  const std::vector<Way> ways = {
      {"image module PNG (6)", [&] { return util::encode_png(pixels); }},
      {"page PNG (none, 1): used", [&] { return pdf_engine::render::write_png(pixels); }},
      {"page PNG, up, 1, rle", [&] { return pdf_engine::render::write_png(pixels, PngSettings{1, PngRowFilter::Up, true}); }},
      {"page PNG, up, 1", [&] { return pdf_engine::render::write_png(pixels, PngSettings{1, PngRowFilter::Up, false}); }},
      {"page PNG, none, 1, rle", [&] { return pdf_engine::render::write_png(pixels, PngSettings{1, PngRowFilter::None, true}); }},
      {"page PNG, none, 6", [&] { return pdf_engine::render::write_png(pixels, PngSettings{6, PngRowFilter::None, false}); }},
      {"page PNG, sub, 1, rle", [&] { return pdf_engine::render::write_png(pixels, PngSettings{1, PngRowFilter::Sub, true}); }},
      {"page PNG, up, 6", [&] { return pdf_engine::render::write_png(pixels, PngSettings{6, PngRowFilter::Up, false}); }},
      {"page PNG, stored (0)", [&] { return pdf_engine::render::write_png(pixels, PngSettings{0, PngRowFilter::None, false}); }},
      {"BMP", [&] { return pdf_engine::render::encode_image(pixels, pdf_engine::render::ImageFormat::Bmp); }},
  };
  std::printf("%s, %d x %d px\n", label.c_str(), pixels.width, pixels.height);
  for (const Way& way : ways) {
    size_t bytes = 0;
    const double ms = median_ms(7, [&] { bytes = way.encode().size(); });
    std::printf("  %-26s %8.1f ms %10zu bytes\n", way.name, ms, bytes);
  }
}

// In a fresh process (this program again with --first-encode WAY): the first PNG encode of a
// small picture, loading what the encoder needs on first use.
double first_encode_ms(const std::string& way) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  std::FILE* child = popen((quote(self) + " --first-encode " + way).c_str(), "r");
  if (!child) return -1;
  double ms = -1;
  if (std::fscanf(child, "%lf", &ms) != 1) ms = -1;
  pclose(child);
  return ms;
}

// In a fresh process (this program again with --cold-page PDF): the open and page 1 at scale
// 1 as the window's render thread does them after the window starts, with nothing loaded
// before (library, document, encoder).
double cold_first_page_ms(const fs::path& pdf) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    std::FILE* child = popen((quote(self) + " --cold-page " + quote(pdf)).c_str(), "r");
    if (!child) return -1;
    double one = -1;
    if (std::fscanf(child, "%lf", &one) != 1) one = -1;
    pclose(child);
    ms.push_back(one);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

int print_cold_first_page_ms(const char* pdf) {
  const auto start = std::chrono::steady_clock::now();
  pdf_engine::render::DocumentCache cache;
  commands::pages::describe_document(cache, pdf);
  commands::pages::page_file(cache, pdf, 0, 1.0, pdf_engine::render::ImageFormat::Png, {.hide_own_stamps = true});
  std::printf("%.1f\n", ms_since(start));
  return 0;
}

void bench_cold(const std::string& label, const fs::path& pdf, const fs::path& scratch) {
  const double ours = cold_first_page_ms(pdf);
  const double poppler = median_ms(5, [&] {
    run_or_die("pdftoppm -r 72 -f 1 -l 1 -png " + quote(pdf) + " " + quote(scratch / "out"));
  });
  const double mupdf = median_ms(5, [&] {
    run_or_die("mutool draw -q -r 72 -o " + quote(scratch / "out.png") + " " + quote(pdf) + " 1 2>/dev/null");
  });
  std::printf("%-34s %9.1f %9.1f %9.1f %7.2fx %7.2fx\n", label.c_str(), ours, poppler, mupdf,
              ours / poppler, ours / mupdf);
}

int print_first_encode_ms(const std::string& way) {
  util::Pixels p{64, 64, 4, std::string(64 * 64 * 4, '\xff')};
  const auto start = std::chrono::steady_clock::now();
  if (way == "module") util::encode_png(p);
  else pdf_engine::render::write_png(p);
  std::printf("%.1f\n", ms_since(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--first-encode") return print_first_encode_ms(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--cold-page") return print_cold_first_page_ms(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--memory") return print_memory_with_document_open(argv[2]);
  // --kept-only: leave out the per-call figures (the slow part).
  const bool kept_only = argc == 2 && std::string(argv[1]) == "--kept-only";
  // --encoders-only: only the encoders' figures.
  const bool encoders_only = argc == 2 && std::string(argv[1]) == "--encoders-only";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const fs::path scratch = fs::temp_directory_path() / "vellumark-bench-render";
  fs::create_directories(scratch);
  const fs::path long_pdf = scratch / "2000-pages.pdf";
  make_long_document(long_pdf, 2000);

  const fs::path typical = "/usr/share/doc/python-reportlab-doc/reportlab-userguide.pdf";
  const fs::path text = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
  if (!kept_only && !encoders_only) {
  std::printf("ms per call (median), library load and document parse included\n");
  std::printf("%-34s %10s %10s %7s %12s %10s %7s\n", "page", "get_page", "pdftoppm", "ratio",
              "get_thumbnail", "pdftoppm", "ratio");
  std::printf("%-34s %10s %10s %7s %12s %10s %7s\n", "", "(scale 1)", "(-r 72)", "",
              "(scale 0.2)", "(-r 14.4)", "");
  if (fs::exists(typical)) bench_page("reportlab user guide, page 2", typical, 1, 15, scratch);
  if (fs::exists(text)) bench_page("libtasn1 manual, page 10", text, 9, 15, scratch);
  bench_page("2,000-page document, page 1", long_pdf, 0, 15, scratch);
  bench_page("2,000-page document, page 1,500", long_pdf, 1499, 15, scratch);
  }

  if (!encoders_only) {
  std::printf("\nkept document (render service): ms, median; flip = the next page at scale 1,\n"
              "pdftoppm, mutool = page 2 at -r 72 (a whole process: load, parse, render, write);\n"
              "goals: page 1 within 300 ms of the open returning, a flip within 100 ms\n");
  std::printf("%-34s %9s %9s %9s %9s %9s %9s %8s %8s\n", "document", "open", "page 1", "flip",
              "thumbnail", "pdftoppm", "mutool", "open/pp", "flip/pp");
  if (fs::exists(typical)) bench_kept("reportlab user guide", typical, 1, 9, scratch);
  if (fs::exists(text)) bench_kept("libtasn1 manual", text, 9, 9, scratch);
  bench_kept("2,000-page document", long_pdf, 1499, 9, scratch);
  // A real document of many pages: the guide repeated to 2,010 pages (the viewer's timing test
  // opens the same).
  if (fs::exists(typical)) {
    const fs::path repeated = scratch / "guide-2010.pdf";
    std::string command = "qpdf --empty --pages";
    for (int i = 0; i < 15; ++i) command += " " + quote(typical) + " 1-z";
    run_or_die(command + " -- " + quote(repeated) + "; [ $? -ne 2 ]");  // 3: warnings only
    bench_kept("reportlab guide x15 (2,010 pages)", repeated, 1499, 9, scratch);
  }
  std::printf("\nfirst page in a fresh process (ms, median of 5): open + page 1 at scale 1 with the\n"
              "library, the document and the encoder loaded on first use, as the window's first\n"
              "document; pdftoppm and mutool draw page 1 at -r 72 (a whole process each)\n");
  std::printf("%-34s %9s %9s %9s %8s %8s\n", "document", "ours", "pdftoppm", "mutool", "/pp", "/mutool");
  if (fs::exists(typical)) bench_cold("reportlab user guide", typical, scratch);
  bench_cold("2,000-page document", long_pdf, scratch);
  if (fs::exists(typical)) bench_cold("reportlab guide x15 (2,010 pages)", scratch / "guide-2010.pdf", scratch);
  }

  std::printf("\npage image encoders on the same pixels (ms median of 7, bytes); the first encode\n"
              "in a fresh process loads what the encoder needs\n");
  std::printf("first encode: image module PNG %.1f ms, page PNG (libpng) %.1f ms\n", first_encode_ms("module"),
              first_encode_ms("own"));
  if (fs::exists(typical)) {
    bench_encoders("reportlab user guide, page 1, scale 1", typical, 0, 1.0);
    bench_encoders("reportlab user guide, page 2, scale 2", typical, 1, 2.0);
  }
  bench_encoders("2,000-page document, page 1, scale 1", long_pdf, 0, 1.0);

  const fs::path small_pdf = scratch / "3-pages.pdf";
  make_long_document(small_pdf, 3);
  const long small = memory_with_document_open(small_pdf);
  const long large = memory_with_document_open(long_pdf);
  std::printf("\nresident memory with the document open and page 1 drawn (a process each)\n");
  std::printf("%-34s %9.1f MiB\n", "3-page document", small / 1024.0);
  std::printf("%-34s %9.1f MiB  (%.2fx the small one; goal at most 1.5x)\n", "2,000-page document",
              large / 1024.0, static_cast<double>(large) / static_cast<double>(small));
  fs::remove_all(scratch);
  return 0;
}

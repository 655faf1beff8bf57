// Flattening figures: wall time and peak resident memory of flatten_and_save for 100 stamps on
// one page and for one stamp on each page of a 2,000-page document, split into its steps, with
// qpdf's own annotation flattening of the same annotated file beside them for scale.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/flatten/flatten.h"

namespace fs = std::filesystem;
using pdf_engine::model::SaveStamp;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A document of `pages` A4 pages, each with a line of text in a shared font.
void make_source(const fs::path& path, int pages) {
  QPDF doc;
  doc.emptyPDF();
  // The font has to be an indirect object: unparse() then yields a reference such as "3 0 R",
  // which can be spliced into the resources text. Parsing that text needs &doc, since a reference
  // means nothing without its document.
  auto font = doc.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
  auto resources = doc.makeIndirectObject(QPDFObjectHandle::parse(&doc, "<< /Font << /F1 " + font.unparse() + " >> >>"));
  for (int i = 0; i < pages; ++i) {
    std::string text;
    // Baselines run from 780 down to 780 - 39 * 18 = 78, so all 40 lines stay on the 842-point
    // page.
    for (int line = 0; line < 40; ++line) {
      text += "BT /F1 11 Tf 56 " + std::to_string(780 - line * 18) + " Td (Page " + std::to_string(i + 1) +
              ", line " + std::to_string(line + 1) + ": the quick brown fox jumps over the lazy dog.) Tj ET\n";
    }
    auto page = doc.makeIndirectObject(QPDFObjectHandle::parse(&doc, 
        "<< /Type /Page /MediaBox [0 0 595 842] /Resources " + resources.unparse() + " >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, text));
    // With false the page goes in at the end, so page i of the loop has index i, which is what the
    // stamps' page_index relies on.
    doc.addPage(page, false);
  }
  QPDFWriter w(doc, path.c_str());
  // A fixed file ID keeps the source from differing between runs on that account.
  w.setStaticID(true);
  w.setCompressStreams(true);
  w.write();
}

SaveStamp stamp(uint64_t page, double x, double y) {
  using namespace pdf_engine::model;
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = "Approved";
  s.page_index = page;
  s.x = x;
  s.y = y;
  s.width = 160;
  s.height = 60;
  // The keys match the {{name}} and {{date}} placeholders in the second text element; rename them
  // together.
  s.fields = {{"name", "A. Reviewer"}, {"date", "2026-12-15"}};
  Rect frame;
  // Leaves a margin of 2 on each side of the 160 by 60 stamp: 2 + 156 = 158 and 2 + 56 = 58.
  frame.x = 2, frame.y = 2, frame.w = 156, frame.h = 56;
  frame.stroke = "#1a7f3c", frame.stroke_width = 3, frame.corner_radius = 6;
  Text title;
  title.x = 80, title.y = 26, title.content = "APPROVED", title.font_size = 20, title.align = "center";
  title.color = "#1a7f3c";
  Text by;
  by.x = 80, by.y = 48, by.content = "{{name}} {{date}}", by.font_size = 9, by.align = "center";
  s.elements = std::vector<StampElement>{frame, title, by};
  return s;
}

// Crosses the pipe from child to parent as raw bytes, so it must stay trivially copyable: a string
// or vector member would arrive as pointers into the child's memory.
struct Figures {
  double load = 0, add = 0, flatten = 0, save = 0, total = 0;
  long peak_kib = 0;
  std::uintmax_t bytes = 0;
};

// Runs one case in a child process, so that its peak memory is its own.
Figures measure(const std::function<Figures()>& body) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures f = body();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is read after body() has returned, so the peak covers all
    // the steps.
    f.peak_kib = usage.ru_maxrss;
    ssize_t written = write(fds[1], &f, sizeof f);
    // _exit skips the flushing of stdio buffers. With exit, report lines still buffered at the
    // fork would be printed a second time by the child.
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  // The parent must drop its own write end before reading; otherwise a child that dies without
  // writing would leave read() waiting forever instead of returning 0.
  close(fds[1]);
  Figures f;
  ssize_t got = read(fds[0], &f, sizeof f);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exception escaping body() ends the child by a signal, so it shows up here both as a short
  // read and as !WIFEXITED.
  if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench case failed\n");
    std::exit(1);
  }
  return f;
}

// Times each step by restarting t, while start runs through to the total. The total therefore also
// holds the small gaps between steps, but not the file_size call after it. Preparing the document
// counts as part of saving.
Figures flatten_steps(const fs::path& source, const fs::path& target, const std::vector<SaveStamp>& stamps) {
  Figures f;
  auto start = std::chrono::steady_clock::now();
  auto t = start;
  auto doc = pdf_engine::document::load_document(source);
  f.load = seconds_since(t);
  t = std::chrono::steady_clock::now();
  pdf_engine::annotate::add_annotations(*doc, stamps);
  f.add = seconds_since(t);
  t = std::chrono::steady_clock::now();
  pdf_engine::flatten::flatten_doc(*doc);
  f.flatten = seconds_since(t);
  t = std::chrono::steady_clock::now();
  pdf_engine::document::prepare_for_save(*doc);
  pdf_engine::document::save_document(*doc, target, "Failed to save flattened PDF: ");
  f.save = seconds_since(t);
  f.total = seconds_since(start);
  f.bytes = fs::file_size(target);
  return f;
}

// qpdf's command line flattening the annotations of the annotated file: time and peak memory.
void reference(const char* label, const fs::path& annotated, const fs::path& dir) {
  fs::path out = dir / "qpdf-flat.pdf", mem = dir / "qpdf-mem.txt";
  std::string command = "/usr/bin/time -f %M -o '" + mem.string() + "' qpdf --flatten-annotations=all '" +
                        annotated.string() + "' '" + out.string() + "'";
  auto start = std::chrono::steady_clock::now();
  // The time covers starting the shell, time and qpdf as well as reading and writing the files,
  // whereas flatten_steps times calls inside a running process.
  int rc = std::system(command.c_str());
  double elapsed = seconds_since(start);
  long kib = 0;
  if (FILE* f = std::fopen(mem.c_str(), "r")) {
    if (std::fscanf(f, "%ld", &kib) != 1) kib = 0;
    std::fclose(f);
  }
  // Any non-zero status drops the row, including qpdf's exit code 3 for success with warnings. The
  // number printed is the raw wait status, so that case shows as 768 (3 * 256).
  if (rc != 0) {
    std::printf("%-34s qpdf --flatten-annotations failed (status %d)\n", label, rc);
    return;
  }
  std::printf("%-34s %8.3f s total %28s peak %7.1f MiB  out %8.1f KiB\n", label, elapsed, "", kib / 1024.0,
              fs::file_size(out) / 1024.0);
}

void report(const char* label, const Figures& f) {
  std::printf("%-34s %8.3f s total (load %.3f, add %.3f, flatten %.3f, save %.3f)  peak %7.1f MiB  out %8.1f KiB\n",
              label, f.total, f.load, f.add, f.flatten, f.save, f.peak_kib / 1024.0, f.bytes / 1024.0);
}

}  // namespace

int main() {
  // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/vm-bench-flatten-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path dir = pattern;

  std::vector<SaveStamp> hundred;
  // A grid of ten by ten: stamp 99 lands at x = 20 + 9 * 40 = 380, y = 40 + 9 * 70 = 670 and ends
  // at 540 by 730, inside the page. Neighbours in a row overlap, being 160 wide but 40 apart;
  // rows, 70 apart, do not.
  for (int i = 0; i < 100; ++i) hundred.push_back(stamp(0, 20 + (i % 10) * 40, 40 + (i / 10) * 70));
  make_source(dir / "one-page.pdf", 1);
  report("100 stamps on one page", measure([&] { return flatten_steps(dir / "one-page.pdf", dir / "flat-1.pdf", hundred); }));
  // Written outside measure(), so making qpdf's input adds nothing to either tool's figures.
  pdf_engine::annotate::write_annotations(dir / "one-page.pdf", dir / "annotated-1.pdf", hundred);
  reference("  for scale: qpdf, same stamps", dir / "annotated-1.pdf", dir);

  std::vector<SaveStamp> per_page;
  for (int i = 0; i < 2000; ++i) per_page.push_back(stamp(static_cast<uint64_t>(i), 400, 40));
  make_source(dir / "2000-pages.pdf", 2000);
  report("1 stamp on each of 2,000 pages", measure([&] { return flatten_steps(dir / "2000-pages.pdf", dir / "flat-2000.pdf", per_page); }));
  pdf_engine::annotate::write_annotations(dir / "2000-pages.pdf", dir / "annotated-2000.pdf", per_page);
  reference("  for scale: qpdf, same stamps", dir / "annotated-2000.pdf", dir);
  std::printf("  source: %.1f KiB\n", fs::file_size(dir / "2000-pages.pdf") / 1024.0);

  fs::remove_all(dir);
  return 0;
}

// Embedded-text figures: the bytes one stamp adds to a one-page PDF and the wall time of
// `vellumark stamp`, for a stamp whose names need embedded fonts (a Latin name with Polish
// letters, a Cyrillic one, a Chinese one) beside the same stamp with three plain WinAnsi names
// (standard fonts, nothing embedded). Times are medians of five runs.
//
//   bench_text WORK_DIR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace fs = std::filesystem;

namespace {

// The page draws one filled rectangle and carries no font or text, so font data in a stamped copy
// can only come from the stamp.
void make_pdf(const fs::path& path) {
  QPDF doc;
  doc.emptyPDF();
  auto page = doc.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, "0 0 1 rg 56 700 200 50 re f\n"));
  doc.addPage(page, false);
  QPDFWriter w(doc, path.c_str());
  // A fixed document ID in place of one derived from time and path keeps the input the same from
  // run to run.
  w.setStaticID(true);
  w.write();
}

// The names go into the JSON as they are, unescaped, so they must hold no double quote or
// backslash. Lines start at y 8, 36 and 64; at font size 16 the last fits the stamp's height of
// 90.
std::string stamp_json(const std::string& a, const std::string& b, const std::string& c) {
  auto text = [](double y, const std::string& s) {
    return R"({"type":"text","x":10,"y":)" + std::to_string(y) + R"(,"content":")" + s +
           R"(","fontSize":16,"color":"#2f7eda"})";
  };
  return R"([{"template_id":"names","template_name":"Names","page_index":0,"x":300,"y":600,)"
         R"("width":240,"height":90,"fields":{},"elements":[)" +
         text(8, a) + "," + text(36, b) + "," + text(64, c) + "]}]";
}

// Times whole processes, shell start included. Each run writes the same `out`, and the last copy
// stays for main to measure. Paths sit in single quotes, so they must not contain one.
double save_seconds(const fs::path& stamps, const fs::path& in, const fs::path& out) {
  const std::string cmd = std::string("'") + VM_VELLUMARK_EXE + "' stamp --stamps '" + stamps.string() +
                          "' --output '" + out.string() + "' '" + in.string() + "' >/dev/null 2>&1";
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "failed: %s\n", cmd.c_str());
      std::exit(1);
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // Index 2 is the middle of five sorted times; it has to change with the loop count.
  return times[2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vm-bench-text";
  // Deletes everything already in WORK_DIR, as the end of main does again, so the argument must
  // name a directory with nothing to keep.
  fs::remove_all(work);
  fs::create_directories(work);
  make_pdf(work / "in.pdf");
  // The temporary stream closes at the end of the statement, so the JSON is fully on disk before
  // the stamping process reads it.
  std::ofstream(work / "embedded.json") << stamp_json("Łukasz Dvořák", "Дмитрий Иванов", "王小明");
  std::ofstream(work / "plain.json") << stamp_json("Lukas Dvorak", "Dmitri Ivanov", "Wang Xiaoming");

  const double t_embedded = save_seconds(work / "embedded.json", work / "in.pdf", work / "embedded.pdf");
  const double t_plain = save_seconds(work / "plain.json", work / "in.pdf", work / "plain.pdf");
  // Sizes are read only after both saves, which exit the program on failure. The subtractions are
  // unsigned and rely on stamping making the file larger.
  const auto base = fs::file_size(work / "in.pdf");
  const auto added_embedded = fs::file_size(work / "embedded.pdf") - base;
  const auto added_plain = fs::file_size(work / "plain.pdf") - base;

  std::printf("\nOne stamp with Latin, Cyrillic and CJK names on a one-page PDF (median of 5 saves)\n");
  std::printf("%-44s %12s %12s\n", "", "bytes added", "save time");
  std::printf("%-44s %12ju %10.3f s\n", "embedded (Łukasz Dvořák, Дмитрий Иванов, 王小明)",
              static_cast<uintmax_t>(added_embedded), t_embedded);
  std::printf("%-44s %12ju %10.3f s\n", "standard fonts (the same names in ASCII)",
              static_cast<uintmax_t>(added_plain), t_plain);
  std::printf("%-44s %11.1fx %11.2fx\n", "ratio", double(added_embedded) / added_plain, t_embedded / t_plain);
  fs::remove_all(work);
  return 0;
}

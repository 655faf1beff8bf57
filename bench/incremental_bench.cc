// Saving as an update: wall time, peak resident memory and output growth of `vellumark stamp`
// beside `mutool run add_annotation.js` (one stamp annotation, saved incrementally) on
//   - one stamp on page 1 of a generated 2,000-page PDF with object streams,
//   - the largest PDF the documentation packages install (when there is one),
//   - 200 one-page PDFs, in one call each (vellumark with --jobs 1 and with its default);
//   - a stamps file of 100,000 stamps, refused (beside mutool's one stamp on the 2,000 pages);
//   - saving the 2,000-page file again with its one stamp read back and moved, replacing our
//     stamps as the window does (this program run as `--replace`), reading only the page that
//     held the stamp, and reading every page as before;
//   - the window's serial and folder batches of the 200 PDFs (this program run as `--batch`);
// and, as the floor under every memory figure, each program starting and doing nothing
// (`vellumark --version` beside `mutool -v`): the libraries it loads at start.
// Wall time is the median of five runs; memory the largest peak (read by /usr/bin/time).
//
//   bench_incremental WORK_DIR
//   bench_incremental --replace IN OUT STAMPS.json own|all
//   bench_incremental --batch serial|window|per-file OUT_DIR STAMPS.json IN...
// The last runs the window's batches in this process: the serial batch (batch_stamp), the
// window's batch (stamp_batch), and one worker that makes each output durable on its own, as
// both did before they made outputs durable in groups.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "commands/batch.h"
#include "commands/batch_jobs.h"
#include "commands/window_batch.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/annotate/own_stamps.h"
#include "pdf_engine/model/json.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A document of `pages` A4 pages, each with 40 lines of text, written with object streams.
void make_pdf(const fs::path& path, int pages) {
  QPDF doc;
  doc.emptyPDF();
  auto resources = doc.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>"));
  for (int i = 0; i < pages; ++i) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      text += "BT /F1 11 Tf 56 " + std::to_string(780 - line * 18) + " Td (Page " + std::to_string(i + 1) +
              ", line " + std::to_string(line + 1) + ": the quick brown fox jumps over the lazy dog.) Tj ET\n";
    }
    auto page = doc.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, text));
    doc.addPage(page, false);
  }
  QPDFWriter w(doc, path.c_str());
  w.setStaticID(true);
  w.setObjectStreamMode(qpdf_o_generate);
  w.setCompressStreams(true);
  w.write();
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs argv to completion under /usr/bin/time; wall time and the child's peak resident set.
// Unless `refused`, a failure ends the bench; with it, success does.
Run run(const std::vector<std::string>& args, bool quiet = false, bool refused = false) {
  char peak_file[] = "/tmp/vm-bench-peak-XXXXXX";
  const int fd = mkstemp(peak_file);
  if (fd < 0) {
    std::perror("mkstemp");
    std::exit(1);
  }
  close(fd);
  std::vector<std::string> full = {"/usr/bin/time", "-f", "%M", "-o", peak_file};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const auto& a : full) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  Run r{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
  {
    // The figure is the file's last word (a failed command's status line comes before it).
    std::ifstream peak(peak_file);
    for (std::string word; peak >> word;) r.peak_kib = std::atol(word.c_str());
  }
  std::remove(peak_file);
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0) != refused) {
    std::fprintf(stderr, "%s %s (status %d)\n", args[0].c_str(), refused ? "was not refused" : "failed", status);
    std::exit(1);
  }
  return r;
}

// The two tools run alternately, five times each: median wall time, largest peak.
// `quiet`: their standard error goes nowhere too (mutool -v prints its version there).
std::pair<Run, Run> measure(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                            bool quiet = false, bool ours_refused = false) {
  std::vector<double> t1, t2;
  Run a, b;
  for (int i = 0; i < 5; ++i) {
    const Run x = run(ours, quiet, ours_refused), y = run(theirs, quiet);
    t1.push_back(x.seconds);
    t2.push_back(y.seconds);
    a.peak_kib = std::max(a.peak_kib, x.peak_kib);
    b.peak_kib = std::max(b.peak_kib, y.peak_kib);
  }
  std::sort(t1.begin(), t1.end());
  std::sort(t2.begin(), t2.end());
  a.seconds = t1[2];
  b.seconds = t2[2];
  return {a, b};
}

double growth_kib(const fs::path& in, const fs::path& out) {
  return (static_cast<double>(fs::file_size(out)) - static_cast<double>(fs::file_size(in))) / 1024.0;
}

void row(const std::string& what, const Run& ours, const Run& theirs, double ours_growth, double theirs_growth) {
  std::printf("%-38s %8.3f s %7.1f MiB %8.1f KiB | %8.3f s %7.1f MiB %8.1f KiB | %5.2fx %5.2fx\n", what.c_str(),
              ours.seconds, ours.peak_kib / 1024.0, ours_growth, theirs.seconds, theirs.peak_kib / 1024.0,
              theirs_growth, ours.seconds / theirs.seconds, double(ours.peak_kib) / theirs.peak_kib);
}

}  // namespace

// One save of the window's: `stamps` (read back, then changed) replace our stamps of `in`,
// looked for on the pages the stamps came from ("own") or on every page ("all").
int replace_stamps(const fs::path& in, const fs::path& out, const fs::path& stamps_file, const std::string& pages) {
  std::ifstream file(stamps_file);
  const auto stamps = pdf_engine::model::save_stamps_from_json(file);
  pdf_engine::annotate::OwnPages own_pages;
  if (pages == "own") {
    own_pages.emplace();
    for (const auto& s : stamps) own_pages->insert(s.page_index);
  }
  pdf_engine::annotate::write_annotations(in, out, stamps, pdf_engine::annotate::OwnStamps::Replace, std::nullopt,
                                          own_pages);
  return 0;
}

// One of the window's batches of `ins` into `out_dir`.
int batch(const std::string& how, const fs::path& out_dir, const fs::path& stamps_file, std::vector<std::string> ins) {
  std::ifstream file(stamps_file);
  const auto stamps = pdf_engine::model::save_stamps_from_json(file);
  const std::vector<fs::path> sources(ins.begin(), ins.end());
  if (how == "serial") {
    commands::batch::stamp_files(sources, out_dir, stamps, false);
  } else if (how == "window") {
    const auto outcome = commands::window_batch::stamp_into_folder({ins, out_dir.string(), stamps, false}, nullptr, {});
    if (!outcome.failed.empty()) return 1;
  } else {
    commands::batch::JobOptions options;
    options.jobs = 1;
    bool ok = true;
    commands::batch::stamp_in_parallel(sources, commands::batch::output_paths(sources, out_dir), stamps, false,
                                       options, [&](const commands::batch::FileResult& r) { ok = ok && r.ok; });
    if (!ok) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--replace") return replace_stamps(argv[2], argv[3], argv[4], argv[5]);
  if (argc >= 5 && std::string(argv[1]) == "--batch") return batch(argv[2], argv[3], argv[4], {argv + 5, argv + argc});
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vm-bench-incremental";
  fs::remove_all(work);
  fs::create_directories(work / "small");
  fs::create_directories(work / "out");
  fs::create_directories(work / "mutool-out");

  make_pdf(work / "big.pdf", 2000);
  std::vector<fs::path> small;
  for (int i = 0; i < 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "doc%03d.pdf", i);
    small.push_back(work / "small" / name);
    make_pdf(small.back(), 1);
  }
  std::ofstream(work / "stamps.json")
      << R"([{"template_id":"approved","template_name":"Approved","page_index":0,"x":360,"y":60,)"
         R"("width":200,"height":80,"fields":{"by":"Jane"},"elements":[)"
         R"({"type":"rect","x":2,"y":2,"w":196,"h":76,"stroke":"#2f7eda","strokeWidth":3,"cornerRadius":6},)"
         R"({"type":"text","x":100,"y":12,"content":"{{name}}","fontSize":26,"fontFamily":"Helvetica-Bold","color":"#2f7eda","align":"center"},)"
         R"({"type":"text","x":100,"y":48,"content":"by {{by}}","fontSize":14,"color":"#2f7eda","align":"center"}]}])";
  const std::string exe = VM_VELLUMARK_EXE;
  const std::string script = VM_MUTOOL_SCRIPT;
  const std::string stamps = (work / "stamps.json").string();

  std::printf("\nSaving one stamp as an update: vellumark stamp | mutool run add_annotation.js "
              "(median of 5, alternating)\n");
  std::printf("%-38s %10s %11s %12s | %10s %11s %12s | %13s\n", "", "vellumark", "peak", "growth", "mutool",
              "peak", "growth", "ratio t / mem");

  {
    const auto [ours, theirs] = measure({exe, "--version"}, {"mutool", "-v"}, true);
    row("start-up only: --version | -v", ours, theirs, 0, 0);
  }

  std::vector<std::pair<std::string, fs::path>> singles = {{"1 stamp, 2,000 pages, object streams", work / "big.pdf"}};
  const fs::path manual = "/usr/share/doc/ghostscript/GS9_Color_Management.pdf";
  std::error_code ec;
  if (fs::exists(manual, ec)) singles.push_back({"1 stamp, " + manual.filename().string(), manual});
  for (const auto& [label, in] : singles) {
    const fs::path ours_out = work / "ours.pdf", theirs_out = work / "theirs.pdf";
    const auto [ours, theirs] = measure({exe, "stamp", "--stamps", stamps, "--output", ours_out.string(), in.string()},
                                        {"mutool", "run", script, in.string(), theirs_out.string()});
    row(label, ours, theirs, growth_kib(in, ours_out), growth_kib(in, theirs_out));
  }

  std::vector<std::string> ours_args{exe, "stamp", "--stamps", stamps, "--out-dir", (work / "out").string()};
  std::vector<std::string> theirs_args{"mutool", "run", script};
  for (const auto& p : small) {
    ours_args.push_back(p.string());
    theirs_args.push_back(p.string());
    theirs_args.push_back((work / "mutool-out" / p.filename()).string());
  }
  auto serial = ours_args;
  serial.insert(serial.begin() + 2, {"--jobs", "1"});
  {
    const auto [ours, theirs] = measure(serial, theirs_args);
    row("200 one-page PDFs, one call, --jobs 1", ours, theirs, 0, 0);
  }
  {
    const auto [ours, theirs] = measure(ours_args, theirs_args);
    row("200 one-page PDFs, one call, default jobs", ours, theirs, 0, 0);
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  for (const char* how : {"serial", "window", "per-file"}) {
    std::vector<std::string> args{self, "--batch", how, (work / "out").string(), stamps};
    for (const auto& p : small) args.push_back(p.string());
    const auto [ours, theirs] = measure(args, theirs_args);
    row(std::string("200 one-page PDFs, ") +
            (how == std::string("serial") ? "serial batch" : how == std::string("window") ? "window's batch" : "each fsynced alone"),
        ours, theirs, 0, 0);
  }
  {
    // A stamps file far past the limit of 10,000 stamps per save.
    std::string one = R"({"template_id":"approved","template_name":"Approved","page_index":0,"x":360,"y":60,)"
                      R"("width":200,"height":80,"fields":{"by":"Jane"},"elements":[)"
                      R"({"type":"rect","x":2,"y":2,"w":196,"h":76,"stroke":"#2f7eda","strokeWidth":3},)"
                      R"({"type":"text","x":100,"y":12,"content":"{{name}}","fontSize":26,"color":"#2f7eda"}]})";
    std::ofstream huge(work / "huge.json");
    huge << '[';
    for (int i = 0; i < 100'000; ++i) huge << (i ? "," : "") << one;
    huge << ']';
    huge.close();
    const auto [ours, theirs] =
        measure({exe, "stamp", "--stamps", (work / "huge.json").string(), "--output", (work / "ours.pdf").string(),
                 (work / "big.pdf").string()},
                {"mutool", "run", script, (work / "big.pdf").string(), (work / "theirs.pdf").string()}, true, true);
    row("100,000 stamps (" + std::to_string(fs::file_size(work / "huge.json") >> 20) + " MiB) refused", ours, theirs, 0,
        0);
  }
  {
    // The window's second save: the stamp written by the first save, read back and moved.
    const fs::path stamped = work / "stamped.pdf", moved = work / "moved.json";
    run({exe, "stamp", "--stamps", stamps, "--output", stamped.string(), (work / "big.pdf").string()});
    auto read_back = pdf_engine::annotate::read_own_stamps(stamped);
    for (auto& s : read_back) s.x += 10;
    std::ofstream(moved) << "[" << pdf_engine::model::to_json(read_back.at(0)) << "]";
    for (const char* pages : {"own", "all"}) {
      const fs::path out = work / "replaced.pdf";
      const auto [ours, theirs] = measure({self, "--replace", stamped.string(), out.string(), moved.string(), pages},
                                          {"mutool", "run", script, stamped.string(), (work / "theirs.pdf").string()});
      row(std::string("1 read-back stamp moved, 2,000 pages, ") + (pages == std::string("own") ? "its page" : "every page"),
          ours, theirs, growth_kib(stamped, out), growth_kib(stamped, work / "theirs.pdf"));
    }
  }
  std::printf("input: %.1f MiB (2,000 pages); 200 x %.1f KiB\n", fs::file_size(work / "big.pdf") / 1048576.0,
              fs::file_size(small[0]) / 1024.0);
  fs::remove_all(work);
  return 0;
}

// Stamping figures: wall time and peak resident memory of `vellumark stamp` for one stamp on
// page 1 of a 2,000-page PDF and for 200 one-page PDFs in one call (--jobs 1 and --jobs = the
// processors), beside `qpdf --object-streams=disable IN OUT` on the same inputs (the cost of
// just reading and rewriting them). Each figure is the median of three runs; memory is the largest peak.
//
//   bench_stamp WORK_DIR
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A document of `pages` A4 pages, each with 40 lines of text in a shared font.
void make_pdf(const fs::path& path, int pages) {
  QPDF doc;
  doc.emptyPDF();
  auto font = doc.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
  auto resources = QPDFObjectHandle::newDictionary();
  auto fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", font);
  resources.replaceKey("/Font", fonts);
  resources = doc.makeIndirectObject(resources);
  for (int i = 0; i < pages; ++i) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      text += "BT /F1 11 Tf 56 " + std::to_string(780 - line * 18) + " Td (Page " +
              std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
              ": the quick brown fox jumps over the lazy dog.) Tj ET\n";
    }
    auto page = doc.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, text));
    doc.addPage(page, false);
  }
  QPDFWriter w(doc, path.c_str());
  w.setStaticID(true);
  w.write();
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs argv to completion; wall time and the child's peak resident set. The peak is read by
// /usr/bin/time: a process started straight from this one would report this process's own
// resident set as its peak (the kernel keeps the high-water mark of the image it replaced),
// while time's child starts from time's small image.
Run run(const std::vector<std::string>& args) {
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
  std::ifstream(peak_file) >> r.peak_kib;
  std::remove(peak_file);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return r;
}

// Median wall time and largest peak over three repetitions of `once`.
template <class F>
Run measure(F once) {
  std::vector<Run> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(once());
  std::vector<double> times;
  long peak = 0;
  for (const auto& r : runs) {
    times.push_back(r.seconds);
    peak = std::max(peak, r.peak_kib);
  }
  std::sort(times.begin(), times.end());
  return {times[1], peak};
}

void row(const char* what, const Run& ours, const Run& qpdf) {
  std::printf("%-34s %9.3f s %9.1f MiB   %9.3f s %9.1f MiB   %5.2fx %5.2fx\n", what, ours.seconds,
              ours.peak_kib / 1024.0, qpdf.seconds, qpdf.peak_kib / 1024.0,
              ours.seconds / qpdf.seconds, double(ours.peak_kib) / qpdf.peak_kib);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vm-bench-stamp";
  fs::remove_all(work);
  fs::create_directories(work / "small");
  fs::create_directories(work / "out");
  fs::create_directories(work / "qpdf-out");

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
  const std::string stamps = (work / "stamps.json").string();

  const Run big_ours = measure([&] {
    return run({exe, "stamp", "--stamps", stamps, "--output", (work / "big_stamped.pdf").string(),
                (work / "big.pdf").string()});
  });
  const Run big_qpdf = measure([&] {
    return run({"qpdf", "--object-streams=disable", (work / "big.pdf").string(),
                (work / "big_qpdf.pdf").string()});
  });

  // The 200 files on one thread and on as many as there are processors (the default).
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto many = [&](unsigned jobs) {
    return measure([&] {
      std::vector<std::string> args{exe, "stamp", "--stamps", stamps, "--out-dir",
                                    (work / "out").string(), "--jobs", std::to_string(jobs)};
      for (const auto& p : small) args.push_back(p.string());
      return run(args);
    });
  };
  const Run many_ours = many(1);
  const Run many_cores = many(cores);
  const Run many_qpdf = measure([&] {
    Run total;
    for (const auto& p : small) {
      const Run r = run({"qpdf", "--object-streams=disable", p.string(),
                         (work / "qpdf-out" / p.filename()).string()});
      total.seconds += r.seconds;
      total.peak_kib = std::max(total.peak_kib, r.peak_kib);
    }
    return total;
  });

  std::printf("\nStamping, beside qpdf --object-streams=disable IN OUT (median of 3 runs)\n");
  std::printf("%-34s %11s %13s   %11s %13s   %13s\n", "", "vellumark", "peak", "qpdf", "peak",
              "ratio t / mem");
  row("1 stamp, 2,000-page PDF", big_ours, big_qpdf);
  row("200 one-page PDFs, --jobs 1", many_ours, many_qpdf);
  const std::string cores_row = "200 one-page PDFs, --jobs " + std::to_string(cores);
  row(cores_row.c_str(), many_cores, many_qpdf);
  std::printf("--jobs %u against --jobs 1: %.2fx the speed, %.2fx the peak memory\n", cores,
              many_ours.seconds / many_cores.seconds, double(many_cores.peak_kib) / many_ours.peak_kib);
  std::printf("input: %.1f MiB (2,000 pages); 200 x %.1f KiB\n",
              fs::file_size(work / "big.pdf") / 1048576.0, fs::file_size(small[0]) / 1024.0);
  fs::remove_all(work);
  return 0;
}

// Batch stamping on several workers: the same bytes as one worker, every file attempted,
// reports one at a time, cancel between files.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "commands/batch.h"
#include "commands/batch_jobs.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"

namespace commands::batch {
namespace {

namespace fs = std::filesystem;
using pdf_engine::model::SaveStamp;

// Two stamps (the second on page 2) with a shape and a text each, so the workers run every
// part of the writers at once.
std::vector<SaveStamp> stamps() {
  // The second stamp's page_index is 1, yet some inputs of make_inputs have a single page. Those
  // files are still expected to succeed, so a stamp for a page that a file lacks must not fail
  // that file.
  return pdf_engine::model::save_stamps_from_json(R"([
    {"template_id":"approved","template_name":"Approved","page_index":0,"x":10,"y":10,
     "width":120,"height":40,"fields":{"who":"Ann"},"rotation":15,
     "elements":[{"type":"rect","x":0,"y":0,"w":120,"h":40,"stroke":"#cc0000"},
                 {"type":"text","x":8,"y":12,"content":"OK {{who}}","fontSize":14,"color":"#cc0000"}]},
    {"template_id":"seen","template_name":"Seen","page_index":1,"x":50,"y":60,
     "width":80,"height":30,"fields":{},
     "elements":[{"type":"ellipse","cx":40,"cy":15,"rx":38,"ry":13,"fill":"#0000cc"},
                 {"type":"text","x":4,"y":8,"content":"Seen","fontSize":10}]}])");
}

// Eight inputs of different lengths in `dir`/in, the fifth not a PDF.
std::vector<fs::path> make_inputs(const fs::path& dir) {
  // The sources get a folder of their own, so tests that write their outputs straight into `dir`
  // do not mix the two.
  fs::create_directories(dir / "in");
  std::vector<fs::path> in;
  for (int i = 0; i < 8; ++i) {
    const fs::path p = dir / "in" / ("f" + std::to_string(i) + ".pdf");
    // The bad file sits in the middle, so the good files after it show that one failure does not
    // end the batch.
    if (i == 4) {
      util::write_file_atomic(p, "not a pdf");
    } else {
      // Page counts run 1, 2, 3 and start again: file 0 has one page, file 2 has three, file 7 has
      // two.
      fixtures::write_blank_pdf(p, 1 + i % 3);
    }
    in.push_back(p);
  }
  return in;
}

TEST(BatchJobs, AnyNumberOfWorkersWritesTheSameBytesAndAttemptsEveryFile) {
  fixtures::TempDir dir;
  const auto in = make_inputs(dir.path());
  for (bool flatten : {false, true}) {
    // Filled by the first pair of the list below, one worker without grouping, and compared with
    // by the others. That pair must stay first. The reference starts empty for each value of
    // flatten, since flattened bytes are compared only with flattened ones.
    std::vector<std::string> reference;  // jobs = 1
    // Outputs made durable one by one, or in groups (as the command line does).
    for (const auto [jobs, grouped] : {std::pair{1u, false}, {3u, false}, {8u, false}, {0u, false},
                                       {1u, true}, {3u, true}}) {
      SCOPED_TRACE(grouped ? "grouped" : "one by one");
      // Each combination writes to its own folder, such as "out-3-flat-g", so the file count at
      // the end sees the outputs of one run only.
      const fs::path out = dir / ("out-" + std::to_string(jobs) + (flatten ? "-flat" : "") + (grouped ? "-g" : ""));
      fs::create_directories(out);
      const auto outputs = output_paths(in, out);
      std::set<std::size_t> seen;
      std::vector<FileResult> results(in.size());
      const std::size_t n = stamp_in_parallel(in, outputs, stamps(), flatten,
                                              {.jobs = jobs, .durable_in_groups = grouped},
                                              [&](const FileResult& r) {
                                                // insert gives false for an index already present,
                                                // so a file reported twice fails here, and the size
                                                // check after the call catches one never reported.
                                                // The callback changes seen and results without a
                                                // lock, which relies on reports coming one at a
                                                // time.
                                                EXPECT_TRUE(seen.insert(r.index).second) << r.index;
                                                results.at(r.index) = r;
                                              });
      // The count is of files attempted, not of successes: 8, with the broken one included.
      EXPECT_EQ(n, in.size());
      ASSERT_EQ(seen.size(), in.size()) << "jobs " << jobs;
      for (std::size_t i = 0; i < in.size(); ++i) {
        const FileResult& r = results[i];
        EXPECT_EQ(r.source, in[i]);
        EXPECT_EQ(r.output, outputs[i]);
        // The broken input must be reported with its own error and leave no output behind.
        if (i == 4) {
          EXPECT_FALSE(r.ok);
          EXPECT_TRUE(r.error.starts_with("Failed to load PDF: ")) << r.error;
          EXPECT_FALSE(fs::exists(outputs[i]));
          continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        const std::string bytes = util::read_file(outputs[i]);
        if (jobs == 1 && !grouped) {
          EXPECT_TRUE(fixtures::qpdf_check(outputs[i])) << outputs[i];
          reference.push_back(bytes);
        } else {
          // The reference has no entry for the broken file, so indexes after it move down by one:
          // file 3 is compared with entry 3, file 5 with entry 4 and file 7 with entry 6.
          EXPECT_EQ(bytes, reference.at(i < 4 ? i : i - 1)) << "jobs " << jobs << ", file " << i;
        }
      }
      std::size_t files = 0;  // the outputs and nothing else: no temporary file is left
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++files;
      EXPECT_EQ(files, in.size() - 1);
    }
  }
}

TEST(BatchJobs, ReportsComeOneAtATime) {
  fixtures::TempDir dir;
  const auto in = make_inputs(dir.path());
  // inside is the number of callbacks running at this moment, most the highest number seen. Both
  // are atomic because the callback may be run by different workers.
  std::atomic<int> inside{0}, most{0};
  stamp_in_parallel(in, output_paths(in, dir.path()), stamps(), false, {.jobs = 4},
                    [&](const FileResult&) {
                      const int now = ++inside;
                      most = std::max(most.load(), now);
                      // Keeps the callback open long enough for other workers to finish a file, so
                      // that reports would overlap if nothing held them back.
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      --inside;
                    });
  // A value of 1 also shows that the callback ran at all, since most starts at 0.
  EXPECT_EQ(most.load(), 1);
}

TEST(BatchJobs, CancelLeavesFilesNotStartedAlone) {
  fixtures::TempDir dir;
  const auto in = make_inputs(dir.path());
  const auto outputs = output_paths(in, dir.path());
  // Passed by address and read while the batch runs, so it has to outlive the call.
  std::atomic<bool> cancel{false};
  std::vector<std::size_t> done;
  const std::size_t n = stamp_in_parallel(in, outputs, stamps(), false,
                                          {.jobs = 1, .cancel = &cancel}, [&](const FileResult& r) {
                                            done.push_back(r.index);
                                            // With one worker this report comes before the next
                                            // file is started. Setting the flag in the second
                                            // report therefore leaves files 0 and 1 done and file
                                            // 2 untouched.
                                            if (done.size() == 2) cancel = true;
                                          });
  // Files skipped by the cancel are not counted in the result.
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(done, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(fs::exists(outputs[1]));
  EXPECT_FALSE(fs::exists(outputs[2]));
}

TEST(BatchJobs, RepeatedOutputsKeepTheLaterFileAsOneWorkerWould) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 1);
  fixtures::write_blank_pdf(dir / "b.pdf", 3);
  fixtures::write_blank_pdf(dir / "c.pdf", 2);
  const std::vector<fs::path> in = {dir / "a.pdf", dir / "b.pdf", dir / "c.pdf"};
  // The first two paths differ as text but name the same file, so comparing them unnormalised
  // would miss the clash.
  const std::vector<fs::path> out = {dir / "x.pdf", dir / "." / "x.pdf", dir / "y.pdf"};
  std::vector<std::size_t> order;
  stamp_in_parallel(in, out, stamps(), false, {.jobs = 3},
                    [&](const FileResult& r) { order.push_back(r.index); });
  // Three workers are allowed, yet the reports must come in input order, because the later of two
  // files with one output has to be written last.
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
  // a.pdf has one page and b.pdf three, so the page count tells whose output was kept.
  EXPECT_EQ(fixtures::load(dir / "x.pdf")->getAllPages().size(), 3u);
}

TEST(BatchJobs, DefaultJobsIsTheProcessorsAvailable) {
  EXPECT_GE(default_jobs(), 1u);
  // hardware_concurrency may return 0 when the number is unknown, hence the lower limit of 1. The
  // default may be smaller than the hardware's count, but not larger.
  EXPECT_LE(default_jobs(), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace commands::batch

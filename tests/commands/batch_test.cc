// Batch stamping into one folder: output names, the order of work, and refusing to overwrite
// a source.
#include <gtest/gtest.h>

#include "commands/batch.h"
#include "commands/error.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"
#include "util/atomic_file.h"

namespace commands::batch {
namespace {

namespace fs = std::filesystem;
using pdf_engine::model::SaveStamp;

// Sets only the names and the rectangle and leaves other members at their defaults. That is enough
// here, as the tests look at annotations, names and page counts, not at the stamp's look.
std::vector<SaveStamp> one_stamp() {
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = "Approved";
  s.x = 10;
  s.y = 10;
  s.width = 100;
  s.height = 40;
  return {s};
}

// Counts the /Stamp annotations on all pages of the file. A page without an /Annots array adds
// nothing, and each comparison adds 0 or 1.
size_t stamp_count(const fs::path& pdf) {
  auto doc = fixtures::load(pdf);
  size_t n = 0;
  for (auto page : doc->getAllPages()) {
    auto annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (auto a : annots.getArrayAsVector()) n += a.getKey("/Subtype").isNameAndEquals("/Stamp");
  }
  return n;
}

TEST(BatchOutputName, StemAndSuffix) {
  // Only the last extension is dropped, in either letter case, so "report.final.pdf" keeps
  // "report.final". The leading dot of ".hidden" belongs to the name, and an existing "_stamped"
  // is not treated specially. A path without a usable file name, or with one that is not valid
  // UTF-8, falls back to "output". The "ü" literals are split in two because a hex escape would
  // otherwise take the following "f" as another digit.
  struct Case {
    fs::path source;
    const char* name;
  } cases[] = {
      {"/a/report.final.pdf", "report.final_stamped.pdf"},
      {"/b/scan", "scan_stamped.pdf"},
      {"x_stamped.pdf", "x_stamped_stamped.pdf"},
      {"/a/.hidden", ".hidden_stamped.pdf"},
      {"/a/REPORT.PDF", "REPORT_stamped.pdf"},
      {"/a/dir/", "output_stamped.pdf"},
      {"", "output_stamped.pdf"},
      {"/a/..", "output_stamped.pdf"},
      {"/a/\xff\xfe.pdf", "output_stamped.pdf"},
      {"/a/Gepr\xc3\xbc" "ft.pdf", "Gepr\xc3\xbc" "ft_stamped.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(output_name(c.source), c.name) << c.source;
  // Outputs match the sources by position and all go into the one folder, whatever folder each
  // source came from.
  EXPECT_EQ(output_paths({"/a/report.final.pdf", "/b/scan"}, "/out"),
            (std::vector<fs::path>{"/out/report.final_stamped.pdf", "/out/scan_stamped.pdf"}));
}

TEST(BatchStamp, WritesEveryFileInOrder) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "out");
  fixtures::write_blank_pdf(dir / "a" / "report.final.pdf", 2);
  // A PDF without an extension must be accepted, and its output still gets one.
  fixtures::write_blank_pdf(dir / "b" / "scan", 1);
  const auto written =
      stamp_files({dir / "a" / "report.final.pdf", dir / "b" / "scan"}, dir / "out", one_stamp(), false);
  ASSERT_EQ(written, (std::vector<fs::path>{dir / "out" / "report.final_stamped.pdf",
                                            dir / "out" / "scan_stamped.pdf"}));
  for (const auto& p : written) {
    EXPECT_TRUE(fixtures::qpdf_check(p)) << p;
    // One stamp in the batch means one annotation per file, also in the file with two pages.
    EXPECT_EQ(stamp_count(p), 1u) << p;
  }
  EXPECT_EQ(stamp_count(dir / "a" / "report.final.pdf"), 0u) << "the source is untouched";
}

TEST(BatchStamp, SameStemsWriteTheSameOutputTwice) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  // The two sources share a stem but differ in length, so the page count of the output shows which
  // one was written last. The returned list still has one entry per source, with the same path
  // twice.
  fixtures::write_blank_pdf(dir / "a" / "x.pdf", 1);
  fixtures::write_blank_pdf(dir / "b" / "x.pdf", 3);
  const auto written = stamp_files({dir / "a" / "x.pdf", dir / "b" / "x.pdf"}, dir.path(), one_stamp(), false);
  EXPECT_EQ(written, (std::vector<fs::path>{dir / "x_stamped.pdf", dir / "x_stamped.pdf"}));
  EXPECT_EQ(fixtures::load(dir / "x_stamped.pdf")->getAllPages().size(), 3u);  // the later wins
}

TEST(BatchStamp, StopsAtTheFirstFailureKeepingEarlierOutputs) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "one.pdf");
  util::write_file_atomic(dir / "two.pdf", "not a pdf");
  // A good file after the broken one: its missing output shows that the batch stopped, unlike
  // stamp_in_parallel, which goes on to attempt the remaining files.
  fixtures::write_blank_pdf(dir / "three.pdf");
  fs::create_directories(dir / "out");
  try {
    stamp_files({dir / "one.pdf", dir / "two.pdf", dir / "three.pdf"}, dir / "out", one_stamp(), false);
    // Reached only when nothing was thrown. An exception of another type is not caught below and
    // fails the test as well.
    ADD_FAILURE() << "the batch succeeded";
  } catch (const pdf_engine::EngineError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to load PDF: ")) << e.what();
  }
  EXPECT_TRUE(fs::exists(dir / "out" / "one_stamped.pdf"));
  EXPECT_FALSE(fs::exists(dir / "out" / "two_stamped.pdf"));
  EXPECT_FALSE(fs::exists(dir / "out" / "three_stamped.pdf"));
}

TEST(BatchStamp, RefusesToOverwriteASourceBeforeWritingAnything) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "in");
  fixtures::write_blank_pdf(dir / "in" / "x.pdf");
  // This source has exactly the name that the output of x.pdf would get, which makes the clash in
  // the first three cases.
  fixtures::write_blank_pdf(dir / "in" / "x_stamped.pdf");
  fs::create_directory_symlink(dir / "in", dir / "link");
  fs::create_directories(dir / "other");
  // A second name for the contents of x.pdf. An output called y_stamped.pdf in this folder would
  // land on that source, though the two paths have nothing in common, so comparing paths, even
  // resolved ones, is not enough to find it.
  fs::create_hard_link(dir / "in" / "x.pdf", dir / "other" / "y_stamped.pdf");
  struct Case {
    const char* name;
    std::vector<fs::path> sources;
    fs::path out_dir;
  } cases[] = {
      {"same path", {dir / "in" / "x.pdf", dir / "in" / "x_stamped.pdf"}, dir / "in"},
      {"through a link", {dir / "in" / "x.pdf", dir / "in" / "x_stamped.pdf"}, dir / "link"},
      {"unnormalised", {dir / "in" / "x.pdf", dir / "in" / "." / "x_stamped.pdf"}, dir / "in" / ".." / "in"},
      {"a hard link to a source", {dir / "in" / "x.pdf", dir / "y.pdf"}, dir / "other"},
  };
  // In the last case the source y.pdf does not exist, and the expected error is still the one
  // about replacing a source. The check must therefore come before the sources are opened.
  for (const auto& c : cases) {
    // Read again for each case, so a change is blamed on the case that made it.
    const std::string before = util::read_file(dir / "in" / "x_stamped.pdf");
    try {
      stamp_files(c.sources, c.out_dir, one_stamp(), false);
      ADD_FAILURE() << c.name;
    } catch (const commands::CommandError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("Output file would replace a source file: "))
          << e.what();
    }
    EXPECT_EQ(util::read_file(dir / "in" / "x_stamped.pdf"), before) << c.name;
    // What the second source would have produced in the first three cases. Its absence shows that
    // the whole batch was refused, not just the clashing file.
    EXPECT_FALSE(fs::exists(dir / "in" / "x_stamped_stamped.pdf")) << c.name;
    // In the hard link case x.pdf comes first and has no clash of its own. Its output must still
    // be missing, so all outputs are checked before the first is written.
    EXPECT_FALSE(fs::exists(dir / "other" / "x_stamped.pdf")) << c.name;
  }
}

TEST(BatchStamp, FlattenedOutputsHaveTheSameNamesAndNoStampAnnotations) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "doc.pdf", 2);
  fs::create_directories(dir / "out");
  const auto written = stamp_files({dir / "doc.pdf"}, dir / "out", one_stamp(), true);
  ASSERT_EQ(written, std::vector<fs::path>{dir / "out" / "doc_stamped.pdf"});
  EXPECT_TRUE(fixtures::qpdf_check(written[0]));
  // Flattening must leave no stamp annotation behind, whereas the same stamp without flattening
  // gives one per file.
  EXPECT_EQ(stamp_count(written[0]), 0u);
  EXPECT_EQ(fixtures::load(written[0])->getAllPages().size(), 2u);
}

TEST(BatchStamp, NoSourcesWriteNothing) {
  fixtures::TempDir dir;
  EXPECT_TRUE(stamp_files({}, dir.path(), one_stamp(), false).empty());
  // An empty batch is a success, and it leaves nothing in the folder, not even a temporary file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(BatchStamp, AFailurePartWayNamesTheFilesWrittenBeforeIt) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "one.pdf");
  fixtures::write_blank_pdf(dir / "two.pdf");
  // The broken file is last, so two outputs already exist when the batch fails and the message has
  // a list to show.
  util::write_file_atomic(dir / "three.pdf", "not a pdf");
  fs::create_directories(dir / "out");
  try {
    stamp_files({dir / "one.pdf", dir / "two.pdf", dir / "three.pdf"}, dir / "out", one_stamp(), false);
    ADD_FAILURE() << "the batch succeeded";
  } catch (const pdf_engine::EngineError& e) {
    const std::string text = e.what();
    EXPECT_TRUE(text.starts_with("Failed to load PDF: ")) << text;
    // The list is added at the end, in the order of writing and separated by ", ", while the
    // original error stays at the front. The exception type is unchanged too, so callers that
    // catch EngineError or test the start of the message keep working.
    EXPECT_TRUE(text.ends_with(" (written before the failure: " +
                               (dir / "out" / "one_stamped.pdf").string() + ", " +
                               (dir / "out" / "two_stamped.pdf").string() + ")"))
        << text;
  }
  // A failure on the first file has nothing to name.
  try {
    // The out folder still holds the two outputs of the first call. The list must come from what
    // this call wrote, not from what the folder contains.
    stamp_files({dir / "three.pdf"}, dir / "out", one_stamp(), false);
  } catch (const pdf_engine::EngineError& e) {
    EXPECT_EQ(std::string(e.what()).find("written before"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace commands::batch

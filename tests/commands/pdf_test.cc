// The dialog side of the document commands: what the dialogs are asked, cancelled dialogs,
// remembered directories, path conversion, and real files written (checked with qpdf).
#include "commands/pdf.h"

#include <gtest/gtest.h>

#include "commands/dirs.h"
#include "commands/library_test_support.h"
#include "fixtures/pdf_fixtures.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

namespace commands::pdf {
namespace {

namespace fs = std::filesystem;
using vm_test::ScriptedDialogs;

// A data directory of its own; the working directory stays the repository root, where a
// development build finds lib/libpdfium.so.
struct Env {
  // Must be declared before data, whose initializer uses its path. Members are destroyed in
  // reverse order, so the directory outlives the variable that points into it.
  vm_test::TempDir root;
  vm_test::ScopedEnv data{"VELLUMARK_DATA_DIR", (root.path() / "data").c_str()};
  // Creates the folder on first use and returns its path. Calling it again with the same name is
  // fine, since create_directories accepts a folder that already exists.
  fs::path dir(const char* name) const {
    fs::create_directories(root.path() / name);
    return root.path() / name;
  }
};

// The box spans (100, 100) to (300, 180) in points, which lies well inside a blank test page.
SaveStamp stamp(uint64_t page = 0) {
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = "Approved";
  s.page_index = page;
  s.x = 100;
  s.y = 100;
  s.width = 200;
  s.height = 80;
  s.color = "#cc0000";
  return s;
}

bool has_pdfium() { return fs::exists(fs::path(VM_SOURCE_DIR) / "lib" / "libpdfium.so"); }

TEST(OpenPdf, CancelledDialogIsNoErrorAndRemembersNothing) {
  Env env;
  ScriptedDialogs dialogs;
  // An empty answer stands for a cancelled dialog. Answers are used up in order, one for each
  // dialog shown.
  dialogs.answers = {std::nullopt};
  EXPECT_EQ(open_pdf(dialogs), std::nullopt);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  const auto& [kind, o] = dialogs.calls[0];
  EXPECT_EQ(kind, "open_file");
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "PDF Files");
  EXPECT_EQ(o.filters[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(o.suggested_name, std::nullopt);
  // The data directory is new, so there is no remembered folder to start in.
  EXPECT_EQ(o.start_directory, std::nullopt);
  EXPECT_FALSE(fs::exists(dirs::dirs_path()));
}

TEST(OpenPdf, DirectoryIsRememberedEvenWhenTheFileFailsToOpen) {
  Env env;
  const fs::path docs = env.dir("docs");
  vm_test::write_all(docs / "broken.pdf", "this is not a PDF");
  ScriptedDialogs dialogs;
  dialogs.answers = {(docs / "broken.pdf").string()};
  // Any exception will do, so the test needs no check for the library: without it, opening throws
  // as well.
  EXPECT_ANY_THROW(open_pdf(dialogs));
  // The folder is stored although opening threw, so remembering has to come before the file is
  // read.
  EXPECT_EQ(dirs::load_dirs().open, docs.string());
  // The next open dialog starts there.
  dialogs.answers = {std::nullopt};
  open_pdf(dialogs);
  EXPECT_EQ(dialogs.calls.back().second.start_directory, docs.string());
}

TEST(OpenPdf, ChoosingGivesTheFileAndRemembersItsDirectoryWithoutReadingIt) {
  Env env;
  const fs::path docs = env.dir("docs");
  ScriptedDialogs dialogs;
  // Not there at all: choosing does not read the file, so the page opens it (and names it).
  dialogs.answers = {"file://" + (docs / "gone.pdf").string()};
  // The dialog answered with a file URL, and the result is the plain path.
  EXPECT_EQ(choose_pdf(dialogs), docs / "gone.pdf");
  EXPECT_EQ(dirs::load_dirs().open, docs.string());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].first, "open_file");
  EXPECT_EQ(dialogs.calls[0].second.filters[0].name, "PDF Files");
  dialogs.answers = {std::nullopt};
  EXPECT_EQ(choose_pdf(dialogs), std::nullopt);
  EXPECT_EQ(dialogs.calls.back().second.start_directory, docs.string());
}

TEST(OpenPdf, NonLocalFileUrlIsRefusedAndNothingRemembered) {
  Env env;
  ScriptedDialogs dialogs;
  dialogs.answers = {"file://server/share/a.pdf"};
  try {
    open_pdf(dialogs);
    // Reached only if open_pdf returned. FAIL records the failure and leaves the test, so the
    // handler below sees only what open_pdf threw.
    FAIL() << "expected Invalid file URL";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid file URL");
  }
  // The address is refused before anything is stored, unlike a local file that fails to open,
  // whose folder is kept.
  EXPECT_EQ(dirs::load_dirs().open, std::nullopt);
}

TEST(OpenPdf, DescribesTheChosenDocument) {
  if (!has_pdfium()) GTEST_SKIP() << "lib/libpdfium.so is not built";
  Env env;
  const fs::path docs = env.dir("docs");
  fixtures::write_blank_pdf(docs / "two.pdf", 2);
  ScriptedDialogs dialogs;
  // The host localhost counts as this machine, whereas the host server in the test above is
  // refused.
  dialogs.answers = {"file://localhost" + (docs / "two.pdf").string()};
  const auto info = open_pdf(dialogs);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->path, (docs / "two.pdf").string());
  EXPECT_EQ(info->page_count, 2u);
  EXPECT_EQ(dirs::load_dirs().open, docs.string());
}

// One way of saving. Both commands share this signature, so every TEST_P below runs once for each
// of them; in the checks they differ only in the file name the dialog suggests.
struct SaveCase {
  const char* name;
  bool (*run)(Dialogs&, const std::string&, const std::vector<SaveStamp>&);
  const char* suggested;
};

class SaveCommands : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveCommands, CancelledDialogWritesAndRemembersNothing) {
  Env env;
  const fs::path src = env.dir("in") / "a.pdf";
  fixtures::write_blank_pdf(src);
  ScriptedDialogs dialogs;
  dialogs.answers = {std::nullopt};
  EXPECT_FALSE(GetParam().run(dialogs, src.string(), {stamp()}));
  const auto& o = dialogs.calls.at(0).second;
  EXPECT_EQ(dialogs.calls[0].first, "save_file");
  EXPECT_EQ(o.suggested_name, GetParam().suggested);
  EXPECT_EQ(o.filters.at(0).name, "PDF Files");
  EXPECT_FALSE(fs::exists(dirs::dirs_path()));
  // The source is the one entry in its folder, so a cancelled save left no output or temporary
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(src.parent_path()), fs::directory_iterator()), 1);
}

TEST_P(SaveCommands, WritesACheckedPdfAndRemembersTheDestinationKeepingOpen) {
  Env env;
  const fs::path src = env.dir("in") / "a.pdf";
  const fs::path out_dir = env.dir("out");
  fixtures::write_blank_pdf(src);
  // Starts with an open folder and no save folder. Comparing the whole pair after saving then
  // shows that only the save folder changed.
  dirs::save_dirs({"/some/open/dir", std::nullopt});
  ScriptedDialogs dialogs;
  dialogs.answers = {(out_dir / "result.pdf").string()};
  EXPECT_TRUE(GetParam().run(dialogs, src.string(), {stamp()}));
  std::string report;
  EXPECT_TRUE(fixtures::qpdf_check(out_dir / "result.pdf", &report)) << report;
  EXPECT_EQ(dirs::load_dirs(), (dirs::LastDirectories{"/some/open/dir", out_dir.string()}));
  // Next time the dialog starts in the remembered directory.
  dialogs.answers = {std::nullopt};
  // This run is cancelled; it is made only to see which folder the dialog starts in.
  GetParam().run(dialogs, src.string(), {stamp()});
  EXPECT_EQ(dialogs.calls.back().second.start_directory, out_dir.string());
}

TEST_P(SaveCommands, DestinationIsRememberedEvenWhenWritingFails) {
  Env env;
  const fs::path out_dir = env.dir("out");
  ScriptedDialogs dialogs;
  dialogs.answers = {(out_dir / "result.pdf").string()};
  // The source does not exist, so the command fails after the dialog was answered. The chosen
  // folder must be stored by then, and no partial output may remain.
  EXPECT_ANY_THROW(GetParam().run(dialogs, (env.root.path() / "missing.pdf").string(), {stamp()}));
  EXPECT_EQ(dirs::load_dirs().save, out_dir.string());
  EXPECT_FALSE(fs::exists(out_dir / "result.pdf"));
}

TEST_P(SaveCommands, ChoosingTheSourceReplacesIt) {
  Env env;
  const fs::path src = env.dir("in") / "a.pdf";
  fixtures::write_blank_pdf(src);
  const auto before = fs::file_size(src);
  ScriptedDialogs dialogs;
  dialogs.answers = {src.string()};
  EXPECT_TRUE(GetParam().run(dialogs, src.string(), {stamp()}));
  EXPECT_TRUE(fixtures::qpdf_check(src));
  // An untouched source would also pass the qpdf check, so the size is compared to show that the
  // file was really replaced.
  EXPECT_NE(fs::file_size(src), before);
}

// The last argument names the runs save and flatten instead of numbering them, so a failure tells
// which command it came from.
INSTANTIATE_TEST_SUITE_P(Pdf, SaveCommands,
                         testing::Values(SaveCase{"save", &save_pdf, "stamped.pdf"},
                                         SaveCase{"flatten", &flatten_pdf, "flattened.pdf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavePdf, StampsBecomeStampAnnotationsAndFlattenLeavesNone) {
  Env env;
  const fs::path src = env.dir("in") / "a.pdf";
  fixtures::write_blank_pdf(src);
  ScriptedDialogs dialogs;
  // The first answer goes to the save and the second to the flatten. Both read the same source,
  // which neither overwrites.
  dialogs.answers = {(env.dir("out") / "s.pdf").string(), (env.dir("out") / "f.pdf").string()};
  save_pdf(dialogs, src.string(), {stamp()});
  flatten_pdf(dialogs, src.string(), {stamp()});
  auto count_stamps = [](const fs::path& p) {
    auto doc = fixtures::load(p);
    int n = 0;
    for (auto& page : QPDFPageDocumentHelper(*doc).getAllPages()) {
      // getAnnotations is given the subtype, so other annotations would not be counted. After
      // flattening the expected count is 0.
      for (auto& a : page.getAnnotations("/Stamp")) {
        (void)a;
        ++n;
      }
    }
    return n;
  };
  EXPECT_EQ(count_stamps(env.root.path() / "out" / "s.pdf"), 1);
  EXPECT_EQ(count_stamps(env.root.path() / "out" / "f.pdf"), 0);
}


TEST(BatchStamp, CancelledFolderDialogGivesEmptyListAndRemembersNothing) {
  Env env;
  ScriptedDialogs dialogs;
  dialogs.answers = {std::nullopt};
  // /a/x.pdf is never created, so a cancelled dialog must return before any source is read.
  EXPECT_TRUE(batch_stamp(dialogs, {"/a/x.pdf"}, {stamp()}, false).empty());
  EXPECT_EQ(dialogs.calls.at(0).first, "pick_folder");
  EXPECT_TRUE(dialogs.calls[0].second.filters.empty());
  EXPECT_EQ(dialogs.calls[0].second.suggested_name, std::nullopt);
  EXPECT_FALSE(fs::exists(dirs::dirs_path()));
}

TEST(BatchStamp, EmptySourcesStillAskAndRememberTheFolderItself) {
  Env env;
  const fs::path out = env.dir("out");
  ScriptedDialogs dialogs;
  dialogs.answers = {out.string(), std::nullopt};
  EXPECT_TRUE(batch_stamp(dialogs, {}, {stamp()}, true).empty());
  // The folder dialog's answer is itself the folder to remember, whereas a file dialog's answer is
  // remembered by its parent.
  EXPECT_EQ(dirs::load_dirs().save, out.string());
  batch_stamp(dialogs, {}, {stamp()}, true);
  EXPECT_EQ(dialogs.calls.back().second.start_directory, out.string());
}

TEST(BatchStamp, WritesOneCheckedOutputPerSourceInOrderAndStopsAtAFailure) {
  for (bool flatten : {false, true}) {
    Env env;
    const fs::path out = env.dir("out");
    fixtures::write_blank_pdf(env.dir("a") / "report.final.pdf");
    fixtures::write_blank_pdf(env.dir("b") / "scan");
    ScriptedDialogs dialogs;
    dialogs.answers = {out.string()};
    const auto written = batch_stamp(
        dialogs, {(env.root.path() / "a/report.final.pdf").string(), (env.root.path() / "b/scan").string()},
        {stamp()}, flatten);
    // Only the last extension is dropped, so report.final.pdf gives report.final_stamped.pdf. The
    // file scan has none and still gets .pdf.
    ASSERT_EQ(written, (std::vector<std::string>{(out / "report.final_stamped.pdf").string(),
                                                 (out / "scan_stamped.pdf").string()}));
    for (const auto& p : written) EXPECT_TRUE(fixtures::qpdf_check(p)) << p;

    vm_test::write_all(env.dir("c") / "bad.pdf", "not a pdf");
    dialogs.answers = {env.dir("out2").string()};
    EXPECT_ANY_THROW(batch_stamp(dialogs,
                                 {(env.root.path() / "a/report.final.pdf").string(),
                                  (env.root.path() / "c/bad.pdf").string()},
                                 {stamp()}, flatten));
    // The batch stops at bad.pdf, but the output already written for the source before it stays.
    EXPECT_TRUE(fs::exists(env.root.path() / "out2" / "report.final_stamped.pdf"));
  }
}

TEST(BatchStamp, AnOutputThatIsASourceFailsBeforeWritingAnything) {
  Env env;
  const fs::path dir = env.dir("d");
  fixtures::write_blank_pdf(dir / "x.pdf");
  fixtures::write_blank_pdf(dir / "x_stamped.pdf");
  const auto before = vm_test::read_all(dir / "x_stamped.pdf");
  ScriptedDialogs dialogs;
  dialogs.answers = {dir.string()};
  // The output for x.pdf would be x_stamped.pdf, which is also the second source. Working through
  // the list one by one would overwrite it before it was read, so the whole list has to be checked
  // before the first write.
  EXPECT_ANY_THROW(batch_stamp(dialogs, {(dir / "x.pdf").string(), (dir / "x_stamped.pdf").string()},
                               {stamp()}, false));
  // The bytes are compared because a stamped copy would have the same name and still be a valid
  // PDF.
  EXPECT_EQ(vm_test::read_all(dir / "x_stamped.pdf"), before);
  EXPECT_FALSE(fs::exists(dir / "x_stamped_stamped.pdf"));
}

TEST(RememberOpenDirectory, StoresTheParentAndIgnoresBarePaths) {
  Env env;
  remember_open_directory("plain.pdf");  // no parent: nothing to remember
  EXPECT_EQ(dirs::load_dirs().open, std::nullopt);
  // The test does not create /srv/docs; the parent is taken from the text of the path.
  remember_open_directory("/srv/docs/x.pdf");
  EXPECT_EQ(dirs::load_dirs().open, "/srv/docs");
}

}  // namespace
}  // namespace commands::pdf

// Stamping other files from the window: the multi-select and folder dialogs with their
// remembered directories, every file attempted in order with each step reported, a cancel
// between files, the checks on the whole batch, and the JSON the page reads.
#include "commands/window_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "commands/batch.h"
#include "commands/dirs.h"
#include "commands/library_test_support.h"
#include "commands/passwords.h"
#include "fixtures/pdf_fixtures.h"

namespace commands::window_batch {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using vm_test::ScriptedDialogs;
using Paths = std::vector<std::string>;

// Gives a test its own scratch tree and points the data directory into it, so directories
// remembered by one test can't be read by another. `root` must stay declared before `data`: the
// initializer of `data` reads `root.path()`, and members are destroyed in reverse, so the variable
// is dealt with before the tree goes.
struct Env {
  vm_test::TempDir root;
  vm_test::ScopedEnv data{"VELLUMARK_DATA_DIR", (root.path() / "data").c_str()};
  // Creates the folder on first use and returns the same path on later calls, so a test may ask
  // for one name repeatedly.
  fs::path dir(const std::string& name) const {
    fs::create_directories(root.path() / name);
    return root.path() / name;
  }
};

// Placed on page index 0 alone, so the two-page a.pdf must still end up with exactly one
// annotation.
pdf_engine::model::SaveStamp stamp() {
  pdf_engine::model::SaveStamp s;
  s.template_id = "approved";
  s.template_name = "Approved";
  s.page_index = 0;
  s.x = 100;
  s.y = 100;
  s.width = 200;
  s.height = 80;
  s.color = "#cc0000";
  return s;
}

// Counts over the whole document rather than the first page, so a stamp repeated on a second page
// would show up as 2.
int stamp_annotations(const fs::path& pdf) {
  QPDF doc;
  doc.processFile(pdf.c_str());
  int n = 0;
  for (auto& page : QPDFPageDocumentHelper(doc).getAllPages()) n += static_cast<int>(page.getAnnotations("/Stamp").size());
  return n;
}

// Three sources in env/in: a.pdf, broken.pdf (not a PDF), c.pdf.
Paths three_sources(const Env& env) {
  const fs::path in = env.dir("in");
  fixtures::write_blank_pdf(in / "a.pdf", 2);
  // A PDF header with no objects or trailer behind it: the file exists and can be read, so what
  // fails is the loading of the PDF.
  vm_test::write_all(in / "broken.pdf", "%PDF-1.7 but nothing else");
  fixtures::write_blank_pdf(in / "c.pdf");
  // The broken file sits in the middle so that a batch stopping at its first failure would never
  // reach c.pdf.
  return {(in / "a.pdf").string(), (in / "broken.pdf").string(), (in / "c.pdf").string()};
}

TEST(ChooseFiles, OneMultiSelectPdfDialogFromTheRememberedOpenFolder) {
  Env env;
  // Two different folders, so the checks below can tell which one was used and that the save
  // folder is left alone.
  dirs::save_dirs({"/docs/open", "/docs/save"});
  ScriptedDialogs dialogs;
  // One answer per call of choose_files: a selection, then a cancel. The second path comes as a
  // file URL with an escaped space, to be returned as a plain path.
  dialogs.file_lists = {Paths{"/x/one.pdf", "file:///y/two%20b.pdf"}, std::nullopt};
  EXPECT_EQ(choose_files(dialogs), (Paths{"/x/one.pdf", "/y/two b.pdf"}));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].first, "open_files");
  const DialogOptions& o = dialogs.calls[0].second;
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "PDF Files");
  EXPECT_EQ(o.filters[0].extensions, Paths{"pdf"});
  EXPECT_EQ(o.start_directory, "/docs/open");
  // The folder of the first chosen file is remembered: /x from /x/one.pdf, not /y from the second.
  EXPECT_EQ(dirs::load_dirs(), (dirs::LastDirectories{"/x", "/docs/save"}));

  EXPECT_TRUE(choose_files(dialogs).empty());  // cancelled
  EXPECT_EQ(dialogs.calls[1].second.start_directory, "/x");
  EXPECT_EQ(dirs::load_dirs().open, "/x");
}

TEST(ChooseFiles, ANonLocalFileIsRefused) {
  Env env;
  ScriptedDialogs dialogs;
  // The host name in the URL makes it non-local. One such entry refuses the whole selection,
  // although the first path is fine.
  dialogs.file_lists = {Paths{"/x/one.pdf", "file://elsewhere/two.pdf"}};
  EXPECT_EQ(vm_test::error_of([&] { choose_files(dialogs); }), "Invalid file URL");
}

TEST(ChooseFolder, StartsInTheRememberedSaveFolderAndRemembersTheFolderItself) {
  Env env;
  ScriptedDialogs dialogs;
  // Three answers for three calls: cancel, choose, cancel. The last call is made just to see where
  // the dialog starts.
  dialogs.answers = {std::nullopt, "/out/batch", std::nullopt};
  EXPECT_EQ(choose_folder(dialogs), std::nullopt);
  EXPECT_FALSE(fs::exists(dirs::dirs_path()));  // a cancel remembers nothing
  EXPECT_EQ(choose_folder(dialogs), "/out/batch");
  // The chosen folder itself is stored, not its parent /out; choose_files, by contrast, stores the
  // parent of a file.
  EXPECT_EQ(dirs::load_dirs().save, "/out/batch");
  choose_folder(dialogs);
  EXPECT_EQ(dialogs.calls.at(2).first, "pick_folder");
  EXPECT_EQ(dialogs.calls[2].second.start_directory, "/out/batch");
  EXPECT_TRUE(dialogs.calls[2].second.filters.empty());
}

TEST(StampIntoFolder, EveryFileIsAttemptedInOrderAndEachStepReported) {
  // Both modes must report the same steps and outputs; they differ in the annotation count, since
  // a flattened stamp leaves no /Stamp annotation behind. The Env is made inside the loop, so the
  // second pass can't find the first one's files.
  for (const bool flatten : {false, true}) {
    SCOPED_TRACE(flatten ? "flatten" : "annotations");
    Env env;
    const Paths sources = three_sources(env);
    const fs::path out = env.root.path() / "out" / "new folder";  // created when missing
    std::vector<Json> steps;
    std::vector<bool> in_place;  // per finished step: its output was in place when reported
    const Outcome outcome = stamp_into_folder({sources, out.string(), {stamp()}, flatten}, nullptr,
                                              [&](const Progress& p) {
                                                // The step is read back from its JSON, so the checks
                                                // below cover the field names and nulls that the
                                                // page receives.
                                                steps.push_back(Json::parse(progress_json(p, "b1")));
                                                // Checked inside the callback on purpose: after the
                                                // batch has returned, an output reported too early
                                                // would look the same as one reported on time.
                                                if (p.written) in_place.push_back(fixtures::qpdf_check(p.written->output));
                                              });
    ASSERT_EQ(outcome.written.size(), 2u);
    EXPECT_EQ(outcome.written[0].source, sources[0]);
    EXPECT_EQ(outcome.written[0].output, (out / "a_stamped.pdf").string());
    EXPECT_EQ(outcome.written[1].output, (out / "c_stamped.pdf").string());
    ASSERT_EQ(outcome.failed.size(), 1u);
    EXPECT_EQ(outcome.failed[0].source, sources[1]);
    EXPECT_TRUE(outcome.failed[0].error.starts_with("Failed to load PDF: ")) << outcome.failed[0].error;
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_TRUE(outcome.not_started.empty());
    for (const auto& w : outcome.written) {
      EXPECT_TRUE(fixtures::qpdf_check(w.output)) << w.output;
      EXPECT_EQ(stamp_annotations(w.output), flatten ? 0 : 1) << w.output;
    }
    // A failed source must leave nothing under its output name.
    EXPECT_FALSE(fs::exists(out / "broken_stamped.pdf"));

    // Start and finish of each file, in order; a finish comes after its start, and only once the
    // file is in place (outputs are made durable a few at a time, so finishes may come later).
    ASSERT_EQ(steps.size(), 6u);
    // The count shown never goes back, and the file being stamped is number done + 1.
    std::vector<Json> starts, ends;
    std::size_t shown = 0;
    for (const Json& step : steps) {
      EXPECT_EQ(step["batchId"], "b1");
      EXPECT_EQ(step["total"], 3);
      EXPECT_GE(step["done"].get<std::size_t>(), shown);
      shown = step["done"].get<std::size_t>();
      if (step["finished"].is_null()) {
        // A start carries the number of files started before it, so the three starts show 0, 1 and
        // 2 even when an earlier file's finish has not been reported yet.
        EXPECT_EQ(step["done"], starts.size());
        starts.push_back(step);
      } else {
        // Compared before the push: with one start and one finish already seen, another finish
        // would belong to a file that never started.
        EXPECT_GT(starts.size(), ends.size());
        EXPECT_TRUE(step["current"].is_null());
        ends.push_back(step);
        // A lower bound, because later files may have started meanwhile. With the order start a,
        // start broken, finish a, the count is already 1 at the second start and may not drop at
        // the finish.
        EXPECT_GE(step["done"].get<std::size_t>(), ends.size());
      }
    }
    EXPECT_EQ(shown, 3u);
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(ends.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(starts[i]["current"], sources[i]);
      // Finishes keep the order of the sources, so the failure at index 1 is reported between the
      // two written files even if it was known sooner.
      EXPECT_EQ(ends[i]["finished"]["source"], sources[i]);
      EXPECT_EQ(ends[i]["finished"]["ok"], i != 1);
    }
    EXPECT_EQ(ends[1]["finished"]["error"], outcome.failed[0].error);
    EXPECT_TRUE(ends[1]["finished"]["output"].is_null());
    EXPECT_EQ(ends[2]["finished"]["output"], (out / "c_stamped.pdf").string());
    // One entry per written file; the failed one has no `written` and adds none.
    EXPECT_EQ(in_place, (std::vector<bool>{true, true}));

    const Json reply = Json::parse(outcome_json(outcome, out.string()));
    EXPECT_EQ(reply["folder"], out.string());
    EXPECT_EQ(reply["written"].size(), 2u);
    // Index 1 is c.pdf, the third source: failures are listed apart and leave no gap in `written`.
    EXPECT_EQ(reply["written"][1]["output"], (out / "c_stamped.pdf").string());
    EXPECT_EQ(reply["failed"][0]["error"], outcome.failed[0].error);
    EXPECT_EQ(reply["cancelled"], false);
  }
}

TEST(StampIntoFolder, ACancelFinishesTheFileBeingWrittenAndStartsNoOther) {
  Env env;
  const Paths sources = three_sources(env);
  const fs::path out = env.dir("out");
  std::atomic<bool> cancel{false};
  std::size_t starts = 0;
  const Outcome outcome = stamp_into_folder({sources, out.string(), {stamp()}, false}, &cancel,
                                            [&](const Progress& p) {
                                              // `current` is set on a start, so the flag goes up
                                              // after a.pdf has been announced. That file is still
                                              // completed, and the flag is seen before broken.pdf
                                              // gets its turn.
                                              if (p.current) {
                                                ++starts;
                                                cancel = true;  // pressed while the first file is written
                                              }
                                            });
  EXPECT_EQ(starts, 1u);
  ASSERT_EQ(outcome.written.size(), 1u);
  EXPECT_TRUE(fixtures::qpdf_check(outcome.written[0].output));
  // broken.pdf would have failed had it been tried, so an empty list shows that it was not.
  EXPECT_TRUE(outcome.failed.empty());
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.not_started, (Paths{sources[1], sources[2]}));
  EXPECT_FALSE(fs::exists(out / "c_stamped.pdf"));
  EXPECT_EQ(Json::parse(outcome_json(outcome, out.string()))["notStarted"], Json(outcome.not_started));
}

// A protected file the user unlocked in the window (its password remembered for this session)
// is stamped by either batch with that password; before it is unlocked, it fails as opening does.
TEST(StampIntoFolder, AProtectedSourceUnlockedInTheWindowIsStampedWithItsPassword) {
  Env env;
  const fs::path plain = env.dir("in") / "plain.pdf", locked = env.dir("in") / "locked.pdf";
  fixtures::write_blank_pdf(plain);
  // The user password is not empty, so the file can't be opened without one.
  ASSERT_EQ(fixtures::run("qpdf --encrypt s3cret-word owner 256 -- " + fixtures::quote(plain) + " " +
                          fixtures::quote(locked)),
            0);
  // Like stamp_annotations, but it hands over the password, which the output may ask for just as
  // the source does.
  const auto stamps_in = [](const fs::path& pdf) {
    QPDF doc;
    doc.processFile(pdf.c_str(), "s3cret-word");
    int n = 0;
    for (auto& page : QPDFPageDocumentHelper(doc).getAllPages()) n += static_cast<int>(page.getAnnotations("/Stamp").size());
    return n;
  };
  // The two batches report failure differently: the window batch collects it in its Outcome, the
  // serial one throws. Each `run` turns that into a string so that one loop can check both.
  const struct {
    const char* name;
    std::function<std::string(const fs::path& folder)> run;  // the error, or "" when written
  } batches[] = {
      {"window batch",
       [&](const fs::path& folder) {
         const Outcome o = stamp_into_folder({{locked.string()}, folder.string(), {stamp()}, false}, nullptr, {});
         return o.failed.empty() ? std::string() : o.failed[0].error;
       }},
      {"serial batch",
       [&](const fs::path& folder) {
         try {
           batch::stamp_files({locked}, folder, {stamp()}, false);
           return std::string();
         } catch (const std::exception& e) {
           return std::string(e.what());
         }
       }},
  };
  for (const auto& b : batches) {
    SCOPED_TRACE(b.name);
    // Separate folders, so a file left by the locked attempt can't pass for the output of the
    // unlocked one.
    const fs::path before = env.dir(std::string(b.name) + " before"), after = env.dir(std::string(b.name) + " after");
    EXPECT_TRUE(b.run(before).starts_with("Failed to load PDF: ")) << b.run(before);
    EXPECT_FALSE(fs::exists(before / "locked_stamped.pdf"));
    passwords::remember(locked.string(), "s3cret-word");
    EXPECT_EQ(b.run(after), "");
    // The remembered password outlives the loop pass. Without this, the serial batch would find
    // the file already unlocked and its `before` check would fail.
    passwords::forget(locked.string());
    std::string report;
    EXPECT_EQ(fixtures::run("qpdf --password=s3cret-word --check " + fixtures::quote(after / "locked_stamped.pdf"), &report), 0)
        << report;
    EXPECT_EQ(stamps_in(after / "locked_stamped.pdf"), 1);
  }
}

TEST(StampIntoFolder, BatchesThatCannotBeWrittenAsAWholeAreRefusedBeforeAnyFile) {
  Env env;
  const fs::path in = env.dir("in");
  const fs::path other = env.dir("other");
  // x.pdf is written as x_stamped.pdf, which here is itself a source when the folder is `in`. The
  // second x.pdf, from another folder, collides with the first once both go to o2.
  for (const fs::path& p : {in / "x.pdf", in / "x_stamped.pdf", other / "x.pdf"}) fixtures::write_blank_pdf(p);
  struct Case {
    const char* what;
    Paths sources;
    std::string folder;
    // Just the start of the message is compared, because some of them go on with a path.
    std::string error_start;
  };
  const std::vector<Case> cases = {
      {"no files", {}, env.dir("o1").string(), "No files were chosen"},
      {"no folder", {(in / "x.pdf").string()}, "", "No folder was chosen"},
      {"an output replaces a source", {(in / "x.pdf").string(), (in / "x_stamped.pdf").string()}, in.string(),
       "Output file would replace a source file: "},
      {"two outputs of one name", {(in / "x.pdf").string(), (other / "x.pdf").string()}, env.dir("o2").string(),
       "Two of the chosen files would be written to the same file "},
  };
  for (const Case& c : cases) {
    int steps = 0;
    const std::string error = vm_test::error_of([&] {
      stamp_into_folder({c.sources, c.folder, {stamp()}, false}, nullptr, [&](const Progress&) { ++steps; });
    });
    EXPECT_TRUE(error.starts_with(c.error_start)) << c.what << ": " << error;
    // No step at all means the batch was refused before its first file, not partway through.
    EXPECT_EQ(steps, 0) << c.what;
  }
  // This would be the output of x_stamped.pdf, the second source of the third case.
  EXPECT_FALSE(fs::exists(in / "x_stamped_stamped.pdf"));
  EXPECT_TRUE(fs::is_empty(env.dir("o2")));
}

TEST(Running, ACancelReachesTheBatchOfItsNameEvenBeforeItStarts) {
  Running r;
  EXPECT_FALSE(r.cancel("early"));  // not running yet: kept for when it starts
  // The early request is found by name at the start, so the flag is already up when the batch
  // first looks at it.
  EXPECT_TRUE(r.start("early")->load());
  auto flag = r.start("b2");
  EXPECT_FALSE(flag->load());
  EXPECT_TRUE(r.cancel("b2"));
  // The flag handed out by start is the one that cancel sets, so a batch holding it sees the
  // change without asking again.
  EXPECT_TRUE(flag->load());
  r.finish("b2");
  EXPECT_FALSE(r.start("b2")->load());  // a new batch of the same name starts afresh
}

}  // namespace
}  // namespace commands::window_batch

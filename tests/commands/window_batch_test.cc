// Stamping other files from the window: the multi-select and folder dialogs with their
// remembered directories, every file attempted in order with each step reported, a cancel
// between files, the checks on the whole batch, and the JSON the page reads.
#include "commands/window_batch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "commands/dirs.h"
#include "commands/library_test_support.h"
#include "fixtures/pdf_fixtures.h"

namespace commands::window_batch {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using vm_test::ScriptedDialogs;
using Paths = std::vector<std::string>;

struct Env {
  vm_test::TempDir root;
  vm_test::ScopedEnv data{"VELLUMARK_DATA_DIR", (root.path() / "data").c_str()};
  fs::path dir(const std::string& name) const {
    fs::create_directories(root.path() / name);
    return root.path() / name;
  }
};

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
  vm_test::write_all(in / "broken.pdf", "%PDF-1.7 but nothing else");
  fixtures::write_blank_pdf(in / "c.pdf");
  return {(in / "a.pdf").string(), (in / "broken.pdf").string(), (in / "c.pdf").string()};
}

TEST(ChooseFiles, OneMultiSelectPdfDialogFromTheRememberedOpenFolder) {
  Env env;
  dirs::save_dirs({"/docs/open", "/docs/save"});
  ScriptedDialogs dialogs;
  dialogs.file_lists = {Paths{"/x/one.pdf", "file:///y/two%20b.pdf"}, std::nullopt};
  EXPECT_EQ(choose_files(dialogs), (Paths{"/x/one.pdf", "/y/two b.pdf"}));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].first, "open_files");
  const DialogOptions& o = dialogs.calls[0].second;
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "PDF Files");
  EXPECT_EQ(o.filters[0].extensions, Paths{"pdf"});
  EXPECT_EQ(o.start_directory, "/docs/open");
  EXPECT_EQ(dirs::load_dirs(), (dirs::LastDirectories{"/x", "/docs/save"}));

  EXPECT_TRUE(choose_files(dialogs).empty());  // cancelled
  EXPECT_EQ(dialogs.calls[1].second.start_directory, "/x");
  EXPECT_EQ(dirs::load_dirs().open, "/x");
}

TEST(ChooseFiles, ANonLocalFileIsRefused) {
  Env env;
  ScriptedDialogs dialogs;
  dialogs.file_lists = {Paths{"/x/one.pdf", "file://elsewhere/two.pdf"}};
  EXPECT_EQ(vm_test::error_of([&] { choose_files(dialogs); }), "Invalid file URL");
}

TEST(ChooseFolder, StartsInTheRememberedSaveFolderAndRemembersTheFolderItself) {
  Env env;
  ScriptedDialogs dialogs;
  dialogs.answers = {std::nullopt, "/out/batch", std::nullopt};
  EXPECT_EQ(choose_folder(dialogs), std::nullopt);
  EXPECT_FALSE(fs::exists(dirs::dirs_path()));  // a cancel remembers nothing
  EXPECT_EQ(choose_folder(dialogs), "/out/batch");
  EXPECT_EQ(dirs::load_dirs().save, "/out/batch");
  choose_folder(dialogs);
  EXPECT_EQ(dialogs.calls.at(2).first, "pick_folder");
  EXPECT_EQ(dialogs.calls[2].second.start_directory, "/out/batch");
  EXPECT_TRUE(dialogs.calls[2].second.filters.empty());
}

TEST(StampIntoFolder, EveryFileIsAttemptedInOrderAndEachStepReported) {
  for (const bool flatten : {false, true}) {
    SCOPED_TRACE(flatten ? "flatten" : "annotations");
    Env env;
    const Paths sources = three_sources(env);
    const fs::path out = env.root.path() / "out" / "new folder";  // created when missing
    std::vector<Json> steps;
    const Outcome outcome = stamp_into_folder({sources, out.string(), {stamp()}, flatten}, nullptr,
                                              [&](const Progress& p) {
                                                steps.push_back(Json::parse(progress_json(p, "b1")));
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
    EXPECT_FALSE(fs::exists(out / "broken_stamped.pdf"));

    // Start and finish of each file, in order.
    ASSERT_EQ(steps.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
      const Json& start = steps[2 * i];
      const Json& end = steps[2 * i + 1];
      EXPECT_EQ(start["batchId"], "b1");
      EXPECT_EQ(start["total"], 3);
      EXPECT_EQ(start["done"], i);
      EXPECT_EQ(start["current"], sources[i]);
      EXPECT_TRUE(start["finished"].is_null());
      EXPECT_EQ(end["done"], i + 1);
      EXPECT_TRUE(end["current"].is_null());
      EXPECT_EQ(end["finished"]["source"], sources[i]);
      EXPECT_EQ(end["finished"]["ok"], i != 1);
    }
    EXPECT_EQ(steps[3]["finished"]["error"], outcome.failed[0].error);
    EXPECT_TRUE(steps[3]["finished"]["output"].is_null());
    EXPECT_EQ(steps[5]["finished"]["output"], (out / "c_stamped.pdf").string());

    const Json reply = Json::parse(outcome_json(outcome, out.string()));
    EXPECT_EQ(reply["folder"], out.string());
    EXPECT_EQ(reply["written"].size(), 2u);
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
                                              if (p.current) {
                                                ++starts;
                                                cancel = true;  // pressed while the first file is written
                                              }
                                            });
  EXPECT_EQ(starts, 1u);
  ASSERT_EQ(outcome.written.size(), 1u);
  EXPECT_TRUE(fixtures::qpdf_check(outcome.written[0].output));
  EXPECT_TRUE(outcome.failed.empty());
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.not_started, (Paths{sources[1], sources[2]}));
  EXPECT_FALSE(fs::exists(out / "c_stamped.pdf"));
  EXPECT_EQ(Json::parse(outcome_json(outcome, out.string()))["notStarted"], Json(outcome.not_started));
}

TEST(StampIntoFolder, BatchesThatCannotBeWrittenAsAWholeAreRefusedBeforeAnyFile) {
  Env env;
  const fs::path in = env.dir("in");
  const fs::path other = env.dir("other");
  for (const fs::path& p : {in / "x.pdf", in / "x_stamped.pdf", other / "x.pdf"}) fixtures::write_blank_pdf(p);
  struct Case {
    const char* what;
    Paths sources;
    std::string folder;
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
    EXPECT_EQ(steps, 0) << c.what;
  }
  EXPECT_FALSE(fs::exists(in / "x_stamped_stamped.pdf"));
  EXPECT_TRUE(fs::is_empty(env.dir("o2")));
}

TEST(Running, ACancelReachesTheBatchOfItsNameEvenBeforeItStarts) {
  Running r;
  EXPECT_FALSE(r.cancel("early"));  // not running yet: kept for when it starts
  EXPECT_TRUE(r.start("early")->load());
  auto flag = r.start("b2");
  EXPECT_FALSE(flag->load());
  EXPECT_TRUE(r.cancel("b2"));
  EXPECT_TRUE(flag->load());
  r.finish("b2");
  EXPECT_FALSE(r.start("b2")->load());  // a new batch of the same name starts afresh
}

}  // namespace
}  // namespace commands::window_batch

// Saving from the window: suggested names from the source, the dialog's start folder, a known
// destination written without asking, and the reply naming the written file (checked with qpdf).
#include "commands/save_document.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>

#include "commands/dirs.h"
#include "commands/pages.h"
#include "commands/passwords.h"
#include "commands/library_test_support.h"
#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"
#include "pdf_engine/annotate/own_stamps.h"
#include "pdf_engine/flatten/pdf_fixture.h"

namespace commands::save {
namespace {

namespace fs = std::filesystem;
using vm_test::ScriptedDialogs;

// The order of the members matters: data reads root.path() in its initializer, so root has to be
// declared first. Each test builds its own Env, which keeps the remembered save folder of one test
// out of the next.
struct Env {
  vm_test::TempDir root;
  vm_test::ScopedEnv data{"VELLUMARK_DATA_DIR", (root.path() / "data").c_str()};
  // Creates the folder on first use and accepts one that is already there, so a test may ask for
  // the same name repeatedly.
  fs::path dir(const char* name) const {
    fs::create_directories(root.path() / name);
    return root.path() / name;
  }
};

// The numbers are relied on further down: x 100 with width 200 covers 100 to 300, and y 100 with
// height 80 covers 100 to 180. The ink areas in the replace test are worked out from them, so
// change both together.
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

// Counts over all pages and only annotations of subtype /Stamp. A flattened stamp has become page
// content and no longer counts, which is how the tests tell the two ways of saving apart.
int stamp_annotations(const fs::path& p) {
  auto doc = fixtures::load(p);
  int n = 0;
  for (auto& page : QPDFPageDocumentHelper(*doc).getAllPages()) n += page.getAnnotations("/Stamp").size();
  return n;
}

TEST(SuggestedName, ComesFromTheSource) {
  struct Case {
    const char* source;
    bool flatten;
    const char* name;
  };
  // Only the last extension is dropped, in either letter case, so report.final.PDF keeps its inner
  // dot. A source with no file name leaves nothing to put before the dash, and the name is then
  // just stamped.pdf.
  for (const Case& c : std::initializer_list<Case>{
           {"/docs/invoice.pdf", false, "invoice-stamped.pdf"},
           {"/docs/invoice.pdf", true, "invoice-flattened.pdf"},
           {"/docs/report.final.PDF", false, "report.final-stamped.pdf"},
           {"scan", true, "scan-flattened.pdf"},
           {"/docs/", false, "stamped.pdf"},
       }) {
    EXPECT_EQ(suggested_name(c.source, c.flatten), c.name) << c.source;
  }
}

TEST(SaveDocument, AsksWithTheSuggestedNameInTheSourceFolderAndRepliesWithThePath) {
  Env env;
  const fs::path src = env.dir("in") / "invoice.pdf";
  fixtures::write_blank_pdf(src);
  ScriptedDialogs dialogs;
  // The scripted answers serve the two saves below in turn: nullopt is the user cancelling, the
  // path is the user choosing a file.
  dialogs.answers = {std::nullopt, (env.dir("out") / "chosen.pdf").string()};

  // Cancelled: nothing written, nothing remembered.
  EXPECT_EQ(save_document(dialogs, {src.string(), {stamp()}, false, ""}), std::nullopt);
  // A reference into the recorded calls, so it is read before the second save adds another call.
  // at() throws if no dialog was opened, which fails the test instead of reading past the end.
  const auto& asked = dialogs.calls.at(0).second;
  EXPECT_EQ(asked.suggested_name, "invoice-stamped.pdf");
  EXPECT_EQ(asked.start_directory, src.parent_path().string());
  EXPECT_FALSE(fs::exists(dirs::dirs_path()));

  const auto result = save_document(dialogs, {src.string(), {stamp()}, false, ""});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->path, (env.root.path() / "out" / "chosen.pdf").string());
  EXPECT_EQ(stamp_annotations(result->path), 1);
  // What is remembered is the folder of the chosen file, not the source's folder that the dialog
  // started in.
  EXPECT_EQ(dirs::load_dirs().save, (env.root.path() / "out").string());
  const auto reply = nlohmann::json::parse(result_json(*result));
  EXPECT_EQ(reply.at("path"), result->path);
  EXPECT_TRUE(reply.at("notices").is_array());
}

TEST(SaveDocument, AKnownDestinationIsWrittenWithoutAsking) {
  Env env;
  const fs::path src = env.dir("in") / "invoice.pdf";
  fixtures::write_blank_pdf(src);
  const fs::path out = env.dir("out") / "invoice-stamped.pdf";
  ScriptedDialogs dialogs;
  // Both rounds write to the same path. The second finds the two annotations left by the first, so
  // a count of 0 also shows that the old file was replaced.
  for (const bool flatten : {false, true}) {
    const auto result = save_document(dialogs, {src.string(), {stamp(), stamp()}, flatten, out.string()});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->path, out.string());
    std::string report;
    EXPECT_TRUE(fixtures::qpdf_check(out, &report)) << report;
    EXPECT_EQ(stamp_annotations(out), flatten ? 0 : 2);
  }
  EXPECT_TRUE(dialogs.calls.empty());
}

// The window sends every stamp it shows: the file's own stamps read back (one moved, one
// deleted here) and none new. Replace writes exactly those; Keep (the default, for callers
// that send only new stamps) keeps the stamp not sent. Both update the moved one in place.
TEST(SaveDocument, ReplacingTheStampsWritesWhatTheWindowShows) {
  using pdf_engine::annotate::OwnStamps;
  Env env;
  const fs::path src = env.dir("in") / "invoice.pdf";
  fixtures::write_blank_pdf(src);
  auto second = stamp();
  // Puts the second stamp at y 400 to 480, well clear of the first, so that each can be looked for
  // separately in the rendered page.
  second.y = 400;
  ScriptedDialogs dialogs;
  // Source and destination are the same file here: the document is saved over itself and then
  // carries two stamps that can be read back.
  save_document(dialogs, {src.string(), {stamp(), second}, false, src.string()});
  const auto read = pdf_engine::annotate::read_own_stamps(src);
  ASSERT_EQ(read.size(), 2u);
  // Taken from the file and not built anew with stamp(), so that saving can match it to the
  // annotation already there and move it instead of adding one.
  auto moved = read[0];
  moved.x = 300;
  struct Case {
    OwnStamps own;
    bool flatten;
    int annotations;
    bool second_kept;
  };
  // With Replace only the moved stamp is left, 1 annotation, or 0 once flattened. With Keep the
  // stamp that was not sent stays beside it, which makes 2.
  for (const Case& c : {Case{OwnStamps::Replace, false, 1, false}, Case{OwnStamps::Replace, true, 0, false},
                        Case{OwnStamps::Keep, false, 2, true}}) {
    SCOPED_TRACE(std::string(c.own == OwnStamps::Replace ? "replace" : "keep") + (c.flatten ? ", flatten" : ""));
    const fs::path out = env.dir("out") / "out.pdf";
    SaveRequest request{src.string(), {moved}, c.flatten, out.string()};
    request.own_stamps = c.own;
    save_document(dialogs, request);
    EXPECT_EQ(stamp_annotations(out), c.annotations);
    const auto page = vm_test::render(out);
    // Stamps and ink() measure y from opposite edges of the page, so a stamp at y 100 to 180 is
    // looked for between top - 180 and top - 100. On a page 792 high that is 612 to 692.
    const int top = static_cast<int>(page.height);
    EXPECT_GT(page.ink(300, top - 180, 500, top - 100), 200);  // where the moved one is now
    // Only the left half of the old place, x 100 to 200, is measured. That stays clear of the
    // moved stamp, whose edge is at 300, so the result can be exactly 0.
    EXPECT_EQ(page.ink(100, top - 180, 200, top - 100), 0);  // where it was
    EXPECT_EQ(page.ink(100, top - 480, 300, top - 400) > 200, c.second_kept);
  }
}

TEST(SaveDocument, AFailedWriteThrowsAndLeavesNoFile) {
  Env env;
  const fs::path out = env.dir("out") / "x.pdf";
  ScriptedDialogs dialogs;
  // The source is missing while the output folder exists, so the failure cannot come from the
  // destination.
  EXPECT_ANY_THROW(save_document(dialogs, {(env.root.path() / "missing.pdf").string(), {stamp()}, false, out.string()}));
  EXPECT_FALSE(fs::exists(out));
}

// The stamp annotations of a protected file, read with its password.
int stamp_annotations(const fs::path& p, const std::string& password) {
  QPDF doc;
  doc.processFile(p.c_str(), password.c_str());
  int n = 0;
  for (auto& page : QPDFPageDocumentHelper(doc).getAllPages()) n += page.getAnnotations("/Stamp").size();
  return n;
}

// An empty result means that nothing was thrown, so comparing with "" is enough to check for a
// failure. Exceptions not derived from std::exception pass through to the test framework.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(SaveDocument, AProtectedDocumentSavesAndFlattensWithThePasswordTypedForIt) {
  Env env;
  const fs::path plain = env.dir("in") / "plain.pdf", src = env.dir("in") / "locked.pdf";
  fixtures::write_blank_pdf(plain);
  // The first password given to qpdf is the user password, needed to open the file, and the second
  // is the owner password. Without an exit code of 0 there would be no locked file to test with.
  ASSERT_EQ(fixtures::run("qpdf --encrypt s3cret-word owner 128 --use-aes=y -- " + fixtures::quote(plain) + " " +
                          fixtures::quote(src)),
            0);
  const fs::path out = env.dir("out") / "out.pdf";
  ScriptedDialogs dialogs;
  // Before the password is known, saving fails as opening does.
  EXPECT_TRUE(error_of([&] { save_document(dialogs, {src.string(), {stamp()}, false, out.string()}); })
                  .starts_with("Failed to load PDF: "));
  EXPECT_FALSE(fs::exists(out));

  // Typed into the password dialog: the window's unlock keeps it for this file.
  pages::DocumentCache cache;
  EXPECT_TRUE(error_of([&] { pages::unlock_document(cache, src.string(), "wrong"); }) != "");
  // save_document is given neither the cache nor a password. It finds the password by the source
  // path, so the same path must be used for unlocking and saving.
  pages::unlock_document(cache, src.string(), "s3cret-word");
  for (const bool flatten : {false, true}) {
    SCOPED_TRACE(flatten ? "flatten" : "save");
    const auto result = save_document(dialogs, {src.string(), {stamp(), stamp()}, flatten, out.string()});
    ASSERT_TRUE(result.has_value());
    std::string report;
    EXPECT_EQ(fixtures::run("qpdf --password=s3cret-word --check " + fixtures::quote(out), &report), 0) << report;
    // The same check without the password has to fail. Together with the line above this shows
    // that the output opens with the old password and only with one.
    EXPECT_NE(fixtures::run("qpdf --check " + fixtures::quote(out) + " 2>&1", &report), 0);  // still protected
    EXPECT_EQ(stamp_annotations(out, "s3cret-word"), flatten ? 0 : 2);
  }
  // Held in memory only: nothing the commands wrote carries it.
  for (const auto& entry : fs::recursive_directory_iterator(env.root.path())) {
    if (!entry.is_regular_file() || entry.path().extension() == ".pdf") continue;
    EXPECT_EQ(util::read_file(entry.path()).find("s3cret-word"), std::string::npos) << entry.path();
  }
  // The password is kept for the whole process, not in env or cache, so it is dropped here to keep
  // it from later tests.
  passwords::forget(src.string());
}

}  // namespace
}  // namespace commands::save

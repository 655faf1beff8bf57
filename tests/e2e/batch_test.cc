// "Stamp Other Files…" through the window: the stamp placed on the open document applied to
// three other PDFs (one broken) chosen together in the multi-select dialog, with the progress
// events, the summary and the outputs read back with qpdf. The window with its document and
// stamp is also kept as a picture (tests/output/window.png; with VM_E2E_UPDATE_DOCS set, the
// README's docs/screenshot.png).
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <fstream>
#include <thread>

#include "e2e/harness.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"
#include "fixtures/temp_dir.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

e2e::App& app() { return e2e::shared_app(); }

void focus_window() {
  xdotool("search --onlyvisible --classname '^app\\.vellumark\\.desktop$' windowfocus --sync");
}

// The app's window as a PNG: the window alone, in at most 64 colours (small enough to commit).
void window_picture(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::string id, out;
  ASSERT_EQ(e2e::run("DISPLAY=" + e2e::shared_display().name() +
                         " xdotool search --onlyvisible --classname '^app\\.vellumark\\.desktop$' | head -n 1",
                     &id),
            0);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(e2e::run("import -display " + e2e::shared_display().name() + " -window " + id +
                         " -strip -colors 64 PNG8:" + e2e::quote(path),
                     &out),
            0)
      << out;
}

// A page that reads as an invoice from afar: a heading band, grey bars for lines of text and a
// table of amounts (shapes only: the picture needs no fonts).
std::string invoice_look() {
  std::string c = "0.16 0.29 0.48 rg 56 700 220 36 re f\n0.55 g\n";
  for (int i = 0; i < 4; i++) c += "56 " + std::to_string(660 - 16 * i) + " " + std::to_string(180 - 25 * (i % 2)) + " 7 re f\n";
  for (int i = 0; i < 3; i++) c += "380 " + std::to_string(708 - 16 * i) + " 176 7 re f\n";
  c += "0.93 g 56 520 500 22 re f\n0.7 G 0.8 w\n";
  for (int row = 0; row < 7; row++) {
    const int y = 520 - 26 * row;
    c += "56 " + std::to_string(y) + " m 556 " + std::to_string(y) + " l S\n0.6 g 66 " + std::to_string(y - 17) + " " +
         std::to_string(150 + 30 * (row % 3)) + " 7 re f 480 " + std::to_string(y - 17) + " 60 7 re f\n";
  }
  c += "0.16 0.29 0.48 rg 380 300 176 26 re f\n";
  return c;
}

std::vector<std::string> stamp_subtypes(const fs::path& pdf) {
  QPDF doc;
  doc.processFile(pdf.c_str());
  std::vector<std::string> found;
  for (auto& page : QPDFPageDocumentHelper(doc).getAllPages()) {
    for (auto& a : page.getAnnotations()) found.push_back(a.getObjectHandle().getKey("/Subtype").getName());
  }
  return found;
}

// The calls of the scripted dialogs after the first `from`.
std::vector<Json> dialog_calls_after(std::size_t from) {
  auto calls = app().dialog_calls();
  return std::vector<Json>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end());
}

bool wait_dialog_call(std::size_t from, const std::string& kind) {
  for (int i = 0; i < 100; i++) {
    const auto calls = dialog_calls_after(from);
    if (!calls.empty() && calls.back().at("kind") == kind) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

TEST(Batch, ThreeFilesOneBrokenThroughTheWindow) {
  // The open document with one stamp placed by a real click.
  const fs::path source = app().work_dir() / "source.pdf";
  fixtures::write_pdf(source, {{.content = invoice_look()}, {}});
  const Json info = app().eval("return await window.__tutorial_open_file(" + js_string(source.string()) + ")");
  ASSERT_EQ(info.at("page_count"), 2) << info.dump();
  ASSERT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth > 0"));
  const Offset o = measure_offset();
  ASSERT_TRUE(wait_for(by_test_id("stamp-void")));
  const std::string armed = "!!document.querySelector(" + js_string(by_test_id("stamp-void") + ".armed") + ")";
  for (int attempt = 0; attempt < 3 && app().eval("return " + armed) != true; attempt++) {
    click(o, by_test_id("stamp-void"));
    wait_until(armed);
  }
  ASSERT_EQ(app().eval("return " + armed), true);
  const Rect page = query(by_test_id("page-container"));
  click_at(o, page.x + 190, page.y + 560);
  ASSERT_TRUE(wait_until("document.querySelectorAll('.stamp-overlay').length === 1"));
  app().eval("document.activeElement?.blur(); return null");
  window_picture(e2e::artefact_path("window.png"));
  if (std::getenv("VM_E2E_UPDATE_DOCS")) window_picture(e2e::source_dir() / "docs" / "screenshot.png");

  const fs::path in = app().work_dir() / "in";
  const fs::path out = app().work_dir() / "out folder";
  fs::create_directories(in);
  fs::create_directories(out);
  fixtures::write_blank_pdf(in / "a.pdf", 2);
  {
    std::ofstream broken(in / "broken.pdf", std::ios::binary);
    broken << "%PDF-1.7\nnot really\n";
  }
  fixtures::write_blank_pdf(in / "c.pdf", 1);
  const std::vector<std::string> files = {(in / "a.pdf").string(), (in / "broken.pdf").string(),
                                          (in / "c.pdf").string()};
  app().eval(
      "window.__e2e_progress = [];"
      "window.__vellumark_listen('batch-progress', (p) => window.__e2e_progress.push(p));"
      "return null");

  // The File menu's item shows the multi-select dialog (answered with a cancel: nothing opens).
  std::size_t asked = app().dialog_calls().size();
  focus_window();
  xdotool("key F10");
  std::this_thread::sleep_for(300ms);
  xdotool("key Down");  // keyboard navigation: the items' mnemonics now answer
  std::this_thread::sleep_for(200ms);
  xdotool("key t");     // Stamp O_ther Files…

  ASSERT_TRUE(wait_dialog_call(asked, "open_files")) << "the menu item showed no file dialog";
  EXPECT_TRUE(wait_for(by_test_id("batch-dialog"), false));

  // The button beside Save As: the same dialog, PDF files only; three files chosen.
  app().answer_dialog_files(files);
  asked = app().dialog_calls().size();
  click(o, by_test_id("stamp-other-files"));
  ASSERT_TRUE(wait_dialog_call(asked, "open_files")) << "the button showed no file dialog";
  const Json files_call = dialog_calls_after(asked).back();
  EXPECT_EQ(files_call.at("filters"), Json::parse(R"([{"name":"PDF Files","extensions":["pdf"]}])"));
  ASSERT_TRUE(wait_for(by_test_id("batch-dialog")));
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"batch-files\"]').textContent"),
            "a.pdfbroken.pdfc.pdf");

  // The folder, then start.
  app().answer_dialogs({out.string()});
  asked = app().dialog_calls().size();
  click(o, by_test_id("batch-choose-folder"));
  ASSERT_TRUE(wait_dialog_call(asked, "pick_folder"));
  ASSERT_TRUE(wait_until("document.querySelector('[data-testid=\"batch-folder\"]').textContent === " +
                         js_string(out.string())));
  click(o, by_test_id("batch-start"));
  ASSERT_TRUE(wait_for(by_test_id("batch-summary"))) << app().stderr_text();

  // Progress: each file started and finished, in order; a finish comes after its start (outputs
  // are made durable a few at a time, so finishes may come later) and the count never goes back.
  const Json progress = app().eval("return window.__e2e_progress");
  ASSERT_EQ(progress.size(), 6u) << progress.dump(1);
  std::vector<Json> starts, ends;
  std::size_t counted = 0;
  for (const Json& step : progress) {
    EXPECT_EQ(step.at("batchId"), progress[0].at("batchId"));
    EXPECT_EQ(step.at("total"), 3);
    EXPECT_GE(step.at("done").get<std::size_t>(), counted) << progress.dump(1);
    counted = step.at("done").get<std::size_t>();
    if (!step.contains("finished") || step["finished"].is_null()) {
      EXPECT_EQ(step.at("done"), starts.size());
      starts.push_back(step);
    } else {
      EXPECT_GT(starts.size(), ends.size()) << progress.dump(1);
      ends.push_back(step);
    }
  }
  EXPECT_EQ(counted, 3u);
  ASSERT_EQ(starts.size(), 3u) << progress.dump(1);
  ASSERT_EQ(ends.size(), 3u) << progress.dump(1);
  for (std::size_t i = 0; i < 3; i++) {
    EXPECT_EQ(starts[i].at("current"), files[i]);
    EXPECT_EQ(ends[i].at("finished").at("source"), files[i]);
    EXPECT_EQ(ends[i].at("finished").at("ok"), i != 1);
  }
  const std::string broken_error = ends[1].at("finished").at("error").get<std::string>();
  EXPECT_TRUE(broken_error.starts_with("Failed to load PDF: ")) << broken_error;

  // The summary: both outputs and the failure with its reason.
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"batch-summary-heading\"]').textContent"),
            "Stamped 2 of 3 files; 1 failed.");
  const Json items = app().eval(
      "return [...document.querySelectorAll('[data-testid=\"batch-summary\"] li')].map(li => li.textContent)");
  EXPECT_EQ(items, (Json::array({(out / "a_stamped.pdf").string(), (out / "c_stamped.pdf").string(),
                                 "broken.pdf: " + broken_error})));

  // The outputs: checked by qpdf, each with the one stamp annotation; nothing for the broken file.
  for (const char* name : {"a_stamped.pdf", "c_stamped.pdf"}) {
    std::string check;
    EXPECT_TRUE(fixtures::qpdf_check(out / name, &check)) << name << "\n" << check;
    EXPECT_EQ(stamp_subtypes(out / name), std::vector<std::string>{"/Stamp"}) << name;
  }
  EXPECT_FALSE(fs::exists(out / "broken_stamped.pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);

  // Open Folder shows the folder in the desktop's file manager: here a stand-in registered in
  // the app's XDG_DATA_HOME for folders, which records what it was given.
  const fs::path apps = app().work_dir() / "xdg-data" / "applications";
  const fs::path opened = app().work_dir() / "file-manager.txt";
  fs::create_directories(apps);
  {
    std::ofstream script(apps / "file-manager.sh");
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << e2e::quote(opened) << "\n";
  }
  fs::permissions(apps / "file-manager.sh", fs::perms::owner_all);
  std::ofstream(apps / "vm-test-file-manager.desktop")
      << "[Desktop Entry]\nType=Application\nName=Files\nNoDisplay=true\nExec=" << (apps / "file-manager.sh").string()
      << " %f\nMimeType=inode/directory;\n";
  std::ofstream(apps / "mimeapps.list") << "[Default Applications]\ninode/directory=vm-test-file-manager.desktop\n";
  click(o, by_test_id("batch-open-folder"));
  ASSERT_TRUE(wait_for_file(opened)) << app().stderr_text();
  std::ifstream shown(opened);
  std::string folder;
  std::getline(shown, folder);
  EXPECT_EQ(folder, out.string());
  click(o, by_test_id("batch-done"));
  EXPECT_TRUE(wait_for(by_test_id("batch-dialog"), false));
}

// The real multi-select dialog (GTK's file chooser, no scripted answers): several files chosen
// at once reach the page as a list.
TEST(Batch, TheDesktopsFileChooserReturnsSeveralFiles) {
  fixtures::TempDir dir;
  for (const char* name : {"one.pdf", "two words.pdf", "three.pdf"}) fixtures::write_blank_pdf(dir.path() / name);
  {
    std::ofstream other(dir.path() / "notes.txt");
    other << "not offered: the dialog shows PDF files\n";
  }
  e2e::AppOptions options;
  options.env = {{"VELLUMARK_TEST_DIALOGS", std::nullopt}};
  options.data_files = {{"last_directories.json", Json{{"open", dir.path().string()}}.dump()}};
  e2e::App own(e2e::shared_display(), options);
  own.eval(
      "window.__e2e_chosen = undefined;"
      "window.__vellumark_invoke('choose_batch_files', {}).then("
      "  (v) => { window.__e2e_chosen = v; }, (e) => { window.__e2e_chosen = 'error: ' + e; });"
      "return null");
  // The chooser is a window of its own beside the app's (the newest shown): wait for it, go to
  // the folder, select all, accept.
  std::string windows;
  for (int i = 0; i < 100; i++) {
    windows.clear();
    e2e::run("DISPLAY=" + e2e::shared_display().name() + " xdotool search --onlyvisible --name '^Vellumark$'",
             &windows);
    if (std::count(windows.begin(), windows.end(), '\n') >= 2) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(std::count(windows.begin(), windows.end(), '\n'), 2) << "no file chooser came up";
  windows.pop_back();
  const std::string chooser = windows.substr(windows.rfind('\n') + 1);
  xdotool("windowfocus --sync " + chooser);
  std::this_thread::sleep_for(500ms);
  // It opens in the remembered folder; the list has the keyboard.
  xdotool("key ctrl+a");
  std::this_thread::sleep_for(300ms);
  xdotool("key Return");
  Json chosen;
  for (int i = 0; i < 100 && chosen.is_null(); i++) {
    chosen = own.eval("return window.__e2e_chosen ?? null");
    if (chosen.is_null()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(chosen.is_array()) << chosen.dump() << "\n" << own.stderr_text();
  std::vector<std::string> names;
  for (const auto& p : chosen) names.push_back(fs::path(p.get<std::string>()).filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.pdf", "three.pdf", "two words.pdf"}));
  EXPECT_EQ(fs::path(chosen[0].get<std::string>()).parent_path(), dir.path());
}

}  // namespace

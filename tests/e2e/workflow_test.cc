// The document workflow in the running app with the real pointer and keyboard: undo and redo of
// placed stamps, the ghost of a palette drag drawn exactly where the stamp lands, a stamp kept
// on the page near its edge (read back from the saved PDF), Escape closing dialogs, no Reload
// in a right-click menu, Ctrl+O (a file that fails named in the message), Open Recent, Ctrl+Q
// asking before unsaved stamps are lost, a selected stamp resized and turned by its handles and
// by the keyboard and let go by a click beside it, and Enter at once in the field values dialog.
// Screenshots of the question, the File and Edit menus and a selected stamp go to tests/output/.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/harness.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

int overlays() { return app().eval("return document.querySelectorAll('.stamp-overlay').length").get<int>(); }

bool wait_overlays(int n) {
  return wait_until("document.querySelectorAll('.stamp-overlay').length === " + std::to_string(n));
}

void screenshot(const std::string& name) {
  const auto path = e2e::artefact_path(name);
  std::string out;
  EXPECT_EQ(e2e::run("import -display " + e2e::shared_display().name() + " -window root " + e2e::quote(path), &out), 0)
      << out;
}

// Focuses the app's window so that shortcuts reach its accelerators.
void focus_window() {
  xdotool("search --onlyvisible --classname '^app\\.vellumark\\.desktop$' windowfocus --sync");
}

// The window manager's close button: WM_DELETE_WINDOW sent to the app's shown top-level window
// (found by its WM_CLASS; the test display runs no window manager to do it).
void close_like_the_window_manager() {
  Display* d = XOpenDisplay(e2e::shared_display().name().c_str());
  ASSERT_NE(d, nullptr);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window root_return, parent;
  Window* children = nullptr;
  unsigned n = 0;
  int sent = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; i++) {
      XClassHint hint{};
      if (XGetClassHint(d, children[i], &hint)) {
        const std::string instance(hint.res_name ? hint.res_name : "");
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        XWindowAttributes attrs;
        if (instance == "app.vellumark.desktop" && XGetWindowAttributes(d, children[i], &attrs) &&
            attrs.map_state == IsViewable) {
          XEvent e{};
          e.xclient.type = ClientMessage;
          e.xclient.window = children[i];
          e.xclient.message_type = protocols;
          e.xclient.format = 32;
          e.xclient.data.l[0] = static_cast<long>(del);
          e.xclient.data.l[1] = CurrentTime;
          XSendEvent(d, children[i], False, NoEventMask, &e);
          sent++;
        }
      }
    }
    if (children) XFree(children);
  }
  XFlush(d);
  XCloseDisplay(d);
  EXPECT_EQ(sent, 1);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opens a fresh two-page document through the hook (no question: nothing is unsaved then).
std::filesystem::path open_fresh(const std::string& name, int pages = 2) {
  const auto path = app().work_dir() / name;
  fixtures::write_blank_pdf(path, pages);
  const Json info = app().eval("return await window.__tutorial_open_file(" + js_string(path.string()) + ")");
  EXPECT_EQ(info.value("page_count", -1), pages) << info.dump();
  EXPECT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth > 0"));
  EXPECT_TRUE(wait_overlays(0));
  return path;
}

// Arms a template with a real click on its card. The display has no window manager to give
// the window the focus; a first click that only did that is repeated.
void arm(const Offset& o, const std::string& card) {
  ASSERT_TRUE(wait_for(by_test_id(card)));
  const std::string armed = "!!document.querySelector('.armed-hint') && "
                            "!!document.querySelector(" + js_string(by_test_id(card) + ".armed") + ")";
  for (int attempt = 0; attempt < 3; attempt++) {
    if (app().eval("return " + armed) == true) return;
    click(o, by_test_id(card));
    for (int i = 0; i < 40; i++) {
      if (app().eval("return " + armed) == true) return;
      std::this_thread::sleep_for(100ms);
    }
  }
  FAIL() << "clicking " << card << " did not arm it";
}

// Starts from a clean slate: no question open, nothing unsaved.
void discard_all() {
  app().eval(
      "for (let i = 0; i < 50 && document.querySelector('.stamp-overlay'); i++) {"
      "  window.__vellumark_emit('menu-undo'); await new Promise(r => setTimeout(r, 20)); }"
      "return null");
}

// Where the page is on the screen, measured while the page is slow to see the pointer (its
// thread busy with the first move, as after a save or an open): the same as when it is not.
// Every click of a test lands by this offset; a wrong one made the clicks on "+" and on the
// palette's cards miss after a save or a cancelled Ctrl+O.
TEST(Workflow, ThePageIsFoundWhereItIsWhileItIsSlowToSeeThePointer) {
  open_fresh("offset.pdf");
  const Offset calm = measure_offset();
  for (int i = 0; i < 2; i++) {
    app().eval(
        "window.addEventListener('mousemove', () => { const t = performance.now();"
        "  while (performance.now() - t < 400) {} }, {capture: true, once: true}); return null");
    const Offset slow = measure_offset();
    EXPECT_EQ(slow.dx, calm.dx);
    EXPECT_EQ(slow.dy, calm.dy);
  }
  // And the clicks land: the page's own position of a click is where it was aimed.
  app().eval("window.__e2eDown = null; window.addEventListener('mousedown', e => "
             "{ window.__e2eDown = [e.clientX, e.clientY]; }, {capture: true, once: true}); return null");
  click_at(calm, 123, 234);
  ASSERT_TRUE(wait_until("window.__e2eDown !== null"));
  EXPECT_EQ(app().eval("return window.__e2eDown"), Json::parse("[123, 234]"));
}

TEST(Workflow, PlaceTwoStampsUndoAndRedoWithTheKeyboard) {
  open_fresh("undo.pdf");
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  // "Void" has no fields: each click places it at once.
  arm(o, "stamp-void");
  click_at(o, page.x + 200, page.y + 200);
  ASSERT_TRUE(wait_overlays(1));
  arm(o, "stamp-void");
  click_at(o, page.x + 300, page.y + 400);
  ASSERT_TRUE(wait_overlays(2));
  EXPECT_TRUE(wait_until("document.title === '*undo.pdf – Vellumark'"));

  // Focus the page's body, not an input: Ctrl+Z is the stamps' undo.
  app().eval("document.activeElement?.blur(); return null");
  focus_window();
  xdotool("key ctrl+z");
  ASSERT_TRUE(wait_overlays(1));
  xdotool("key ctrl+z");
  ASSERT_TRUE(wait_overlays(0));
  EXPECT_TRUE(wait_until("document.title === 'undo.pdf – Vellumark'"));
  xdotool("key ctrl+shift+z");
  ASSERT_TRUE(wait_overlays(1));
  xdotool("key ctrl+y");
  ASSERT_TRUE(wait_overlays(2));

  // A selected stamp with the keyboard: Shift+Right moves it 10 points, Delete removes it.
  click(o, ".stamp-overlay");
  ASSERT_TRUE(wait_for(".stamp-overlay.selected"));
  const Rect before = query(".stamp-overlay.selected");
  screenshot("workflow_selected_stamp.png");
  xdotool("key shift+Right");
  ASSERT_TRUE(wait_until("Math.abs(document.querySelector('.stamp-overlay.selected').getBoundingClientRect().x - " +
                         std::to_string(before.x + 10) + ") < 0.01"));
  xdotool("key Delete");
  ASSERT_TRUE(wait_overlays(1));
  xdotool("key ctrl+z");
  ASSERT_TRUE(wait_overlays(2));
  discard_all();
}

TEST(Workflow, TheGhostIsWhereTheDropLandsAndTheStampStaysOnThePage) {
  const auto source = open_fresh("ghost.pdf");
  // Zoom to 150 %.
  app().eval(
      "const el = document.querySelector('[data-testid=\"zoom-slider\"]');"
      "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, '1.5');"
      "el.dispatchEvent(new Event('input', {bubbles: true})); return null");
  ASSERT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth === 918"));
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  const Rect card = query(by_test_id("stamp-void"));

  // Drag "Void" (170 × 70 points) from its card to 40 px below the page's top edge.
  const double tx = page.x + 300, ty = page.y + 40;
  xdotool("mousemove " + screen_point(o, card.cx(), card.cy()));
  xdotool("mousedown 1");
  for (int k = 1; k <= 8; k++) {
    xdotool("mousemove " + screen_point(o, card.cx() + (tx - card.cx()) * k / 8, card.cy() + (ty - card.cy()) * k / 8));
    std::this_thread::sleep_for(40ms);
  }
  ASSERT_TRUE(wait_for(by_test_id("drag-preview")));
  ASSERT_TRUE(wait_for(".page-container.drag-over"));
  const Rect ghost = query(by_test_id("drag-preview"));
  xdotool("mouseup 1");
  ASSERT_TRUE(wait_overlays(1));
  const Rect placed = query(".stamp-overlay");
  // The same rectangle, to the pixel: 255 × 105 px, moved down so the stamp's top is the page's.
  EXPECT_NEAR(placed.x, ghost.x, 0.5);
  EXPECT_NEAR(placed.y, ghost.y, 0.5);
  EXPECT_NEAR(placed.width, ghost.width, 0.5);
  EXPECT_NEAR(placed.height, ghost.height, 0.5);
  EXPECT_NEAR(placed.width, 170 * 1.5, 0.01);
  EXPECT_NEAR(placed.y, page.y, 0.01);

  // Saved (Ctrl+S asks where while the document was never saved): the whole stamp is inside
  // the page in the PDF.
  const auto saved = app().work_dir() / "ghost-saved.pdf";
  app().answer_dialogs({saved.string()});
  app().eval("document.activeElement?.blur(); return null");
  focus_window();
  xdotool("key ctrl+s");
  ASSERT_TRUE(wait_for_file(saved));
  ASSERT_TRUE(wait_for(by_test_id("notice-toast")));
  EXPECT_NE(app().eval("return document.querySelector('[data-testid=\"notice-toast\"]').textContent")
                .get<std::string>()
                .find("Saved to " + saved.string()),
            std::string::npos);
  EXPECT_EQ(app().dialog_calls().back().at("suggested_name"), "ghost-stamped.pdf");
  // The saved file is the open document now.
  EXPECT_TRUE(wait_until("document.title === 'ghost-saved.pdf – Vellumark'"));
  QPDF pdf;
  pdf.processFile(saved.string().c_str());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  QPDFObjectHandle annot = pages.at(0).getObjectHandle().getKey("/Annots").getArrayItem(0);
  QPDFObjectHandle rect = annot.getKey("/Rect");
  ASSERT_TRUE(rect.isArray());
  const double top = rect.getArrayItem(3).getNumericValue();
  const double bottom = rect.getArrayItem(1).getNumericValue();
  EXPECT_NEAR(top, 792, 0.01);
  EXPECT_NEAR(top - bottom, 70, 0.01);

  // The saved file is among the desktop's recent files (Open Recent lists them).
  const auto xbel = app().work_dir() / "xdg-data" / "recently-used.xbel";
  bool listed = false;
  for (int i = 0; i < 50 && !listed; i++) {
    listed = read_file(xbel).find("ghost-saved.pdf") != std::string::npos;
    if (!listed) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(listed) << read_file(xbel);
  (void)source;
}

// Counts the windows mapped on the test display (menus are windows of their own).
int mapped_windows() {
  std::string out;
  e2e::run("DISPLAY=" + e2e::shared_display().name() + " xwininfo -root -children", &out);
  int n = 0;
  for (std::size_t at = out.find("\n     0x"); at != std::string::npos; at = out.find("\n     0x", at + 1)) n++;
  return n;
}

TEST(Workflow, RightClickOnThePageShowsNoReloadAndTheDocumentStays) {
  open_fresh("rightclick.pdf");
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  arm(o, "stamp-void");
  click_at(o, page.x + 200, page.y + 200);
  ASSERT_TRUE(wait_overlays(1));
  app().eval("window.__e2eLoads = (window.__e2eLoads || 0) + 1; return null");
  const int before = mapped_windows();
  click_at(o, page.x + 100, page.y + 500, 3);
  std::this_thread::sleep_for(700ms);
  // No menu came up: with Reload and the other page actions removed nothing was left to show.
  EXPECT_EQ(mapped_windows(), before);
  screenshot("workflow_right_click.png");
  xdotool("key Escape");
  // The page was not reloaded: the marker and the stamp are still there.
  EXPECT_EQ(app().eval("return window.__e2eLoads"), 1);
  EXPECT_EQ(overlays(), 1);
  discard_all();
}

TEST(Workflow, CtrlQWithUnsavedStampsAsksAndCancelKeepsTheWindow) {
  open_fresh("quit.pdf");
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  arm(o, "stamp-void");
  click_at(o, page.x + 250, page.y + 250);
  ASSERT_TRUE(wait_overlays(1));
  focus_window();

  // The File menu, kept as a picture (F10 opens the menu bar on "File").
  xdotool("key F10");
  std::this_thread::sleep_for(500ms);
  screenshot("workflow_file_menu.png");
  xdotool("key Escape");
  std::this_thread::sleep_for(200ms);
  xdotool("key Escape");
  focus_window();

  xdotool("key ctrl+q");
  ASSERT_TRUE(wait_for(by_test_id("save-changes-dialog")));
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"save-changes-dialog\"] .dialog-title').textContent"),
            "Save changes to “quit.pdf”?");
  screenshot("workflow_save_question.png");
  // Well past the window's wait for an answer: the question holds the close.
  std::this_thread::sleep_for(3500ms);
  ASSERT_TRUE(app().process().running());
  click(o, by_test_id("save-changes-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("save-changes-dialog"), false));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(app().process().running());
  EXPECT_EQ(overlays(), 1);

  // The window manager's close button asks the same.
  close_like_the_window_manager();
  ASSERT_TRUE(wait_for(by_test_id("save-changes-dialog")));
  click(o, by_test_id("save-changes-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("save-changes-dialog"), false));
  EXPECT_TRUE(app().process().running());
  discard_all();
}

TEST(Workflow, EscapeClosesEachDialogAndCtrlOOpensTheOpenDialog) {
  open_fresh("escape.pdf");
  const Offset o = measure_offset();
  focus_window();

  // The field values dialog.
  arm(o, "stamp-approved");
  const Rect page = query(by_test_id("page-container"));
  click_at(o, page.x + 300, page.y + 300);
  ASSERT_TRUE(wait_for(by_test_id("field-values-dialog")));
  xdotool("key Escape");
  ASSERT_TRUE(wait_for(by_test_id("field-values-dialog"), false));

  // The settings menu, then About over it.
  click(o, by_test_id("settings"));
  ASSERT_TRUE(wait_for(".settings-menu"));
  xdotool("key Escape");
  ASSERT_TRUE(wait_for(".settings-menu", false));
  click(o, by_test_id("settings"));
  ASSERT_TRUE(wait_for(".settings-menu"));
  app().eval("[...document.querySelectorAll('.settings-item')].find(b => b.textContent === 'About Vellumark').click(); return null");
  ASSERT_TRUE(wait_for(by_test_id("about-dialog")));
  xdotool("key Escape");
  ASSERT_TRUE(wait_for(by_test_id("about-dialog"), false));

  // Feedback.
  app().eval("window.__vellumark_emit('menu-contact-support'); return null");
  ASSERT_TRUE(wait_for(by_test_id("feedback-dialog")));
  focus_window();
  xdotool("key Escape");
  ASSERT_TRUE(wait_for(by_test_id("feedback-dialog"), false));

  // Ctrl+O shows the open dialog (scripted: cancelled, nothing changes).
  const auto asked = app().dialog_calls().size();
  app().eval("document.activeElement?.blur(); return null");
  xdotool("key ctrl+o");
  bool opened = false;
  for (int i = 0; i < 50 && !opened; i++) {
    const auto calls = app().dialog_calls();
    opened = calls.size() > asked && calls.back().at("kind") == "open_file";
    if (!opened) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(opened);
}

// The stamps' annotations of a saved PDF, page by page: /Rect and the stamp record each carries.
struct SavedStamp {
  std::array<double, 4> rect{};
  Json record;
};
std::vector<std::vector<SavedStamp>> saved_stamps(const std::filesystem::path& pdf) {
  QPDF doc;
  doc.processFile(pdf.string().c_str());
  std::vector<std::vector<SavedStamp>> pages;
  for (auto& page : QPDFPageDocumentHelper(doc).getAllPages()) {
    auto& list = pages.emplace_back();
    QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
    for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); i++) {
      QPDFObjectHandle a = annots.getArrayItem(i);
      SavedStamp s;
      for (int k = 0; k < 4; k++) s.rect[k] = a.getKey("/Rect").getArrayItem(k).getNumericValue();
      if (a.getKey("/VellumarkStamp").isString()) s.record = Json::parse(a.getKey("/VellumarkStamp").getUTF8Value());
      list.push_back(s);
    }
  }
  return pages;
}

// Drags the real pointer from one page point to another in small steps, the button held.
void drag(const Offset& o, double x0, double y0, double x1, double y1) {
  xdotool("mousemove " + screen_point(o, x0, y0));
  xdotool("mousedown 1");
  for (int k = 1; k <= 6; k++) {
    xdotool("mousemove " + screen_point(o, x0 + (x1 - x0) * k / 6, y0 + (y1 - y0) * k / 6));
    std::this_thread::sleep_for(30ms);
  }
  xdotool("mouseup 1");
}

// The selected stamp as the page shows it: its box in points (zoom 1) and its turn.
struct Shown {
  double left, top, width, height, rotation;
};
Shown shown_stamp() {
  const Json s = app().eval(
      "const el = document.querySelector('.stamp-overlay'); const st = el.style;"
      "const r = /rotate\\(([-0-9.]+)deg\\)/.exec(st.transform || '');"
      "return [parseFloat(st.left), parseFloat(st.top), parseFloat(st.width), parseFloat(st.height),"
      "        r ? parseFloat(r[1]) : 0]");
  return {s[0].get<double>(), s[1].get<double>(), s[2].get<double>(), s[3].get<double>(), s[4].get<double>()};
}

// Pixels of the stamp's red (#e6334d, strokes and text) in an RGB image.
bool red(const uint8_t* p) { return p[0] > 150 && p[1] < 130 && p[2] < 150; }

// A region of a PNG file as an RGB raster.
fixtures::Raster crop_png(const std::filesystem::path& png, int x, int y, int w, int h) {
  const auto ppm = png.parent_path() / (png.stem().string() + "-crop.ppm");
  std::string out;
  EXPECT_EQ(e2e::run("convert " + e2e::quote(png) + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                         std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 ppm:" + e2e::quote(ppm),
                     &out),
            0)
      << out;
  return fixtures::read_pnm(ppm);
}

// Opens a fresh one-page document at 100 % and places "Void" by a click at (200, 300) on the
// page; gives the screen offset and the page's rectangle. A fatal failure if nothing was placed.
void place_void_at_actual_size(const std::string& file, Offset* o, Rect* page) {
  open_fresh(file);
  app().eval("document.querySelector('[data-testid=\"zoom-actual\"]').click(); return null");
  ASSERT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth === 612"));
  *o = measure_offset();
  *page = query(by_test_id("page-container"));
  arm(*o, "stamp-void");
  click_at(*o, page->x + 200, page->y + 300);
  ASSERT_TRUE(wait_overlays(1));
}

// A selected stamp is resized by its lower-right handle (aspect kept) and turned by its handle;
// the saved annotation has that size and turn, and PDFium draws it where the page showed it.
TEST(Workflow, AStampResizedAndTurnedByItsHandlesLandsSoInThePdf) {
  // "Void" (170 × 70, no fields) placed by a click at 100 %: it is selected, with its handles.
  Offset o;
  Rect page;
  ASSERT_NO_FATAL_FAILURE(place_void_at_actual_size("handles.pdf", &o, &page));
  ASSERT_TRUE(wait_for(by_test_id("stamp-resize-se")));
  ASSERT_TRUE(wait_for(by_test_id("stamp-rotate")));
  std::this_thread::sleep_for(300ms);
  screenshot("workflow_stamp_handles.png");
  const Shown placed = shown_stamp();
  ASSERT_NEAR(placed.width, 170, 0.01);

  // Half as big again: the corner dragged along the diagonal by half the stamp's size.
  const Rect se = query(by_test_id("stamp-resize-se"));
  drag(o, se.cx(), se.cy(), se.cx() + 85, se.cy() + 35);
  ASSERT_TRUE(wait_until("Math.abs(parseFloat(document.querySelector('.stamp-overlay').style.width) - 255) < 3"));
  const Shown resized = shown_stamp();
  EXPECT_NEAR(resized.height, resized.width * 70 / 170, 0.01) << "the aspect ratio is kept";
  EXPECT_NEAR(resized.left, placed.left, 0.01) << "the opposite corner stays";
  EXPECT_NEAR(resized.top, placed.top, 0.01);

  // Turned by 30°: the handle dragged to a point 30° clockwise from straight up, 150 px out.
  const Rect knob = query(by_test_id("stamp-rotate"));
  const double cx = page.x + resized.left + resized.width / 2, cy = page.y + resized.top + resized.height / 2;
  drag(o, knob.cx(), knob.cy(), cx + 150 * std::sin(M_PI / 6), cy - 150 * std::cos(M_PI / 6));
  ASSERT_TRUE(wait_until("(document.querySelector('.stamp-overlay').style.transform || '') === 'rotate(30deg)'"));
  const Shown turned = shown_stamp();
  EXPECT_NEAR(turned.width, resized.width, 0.01);

  // Saved: the stamp record has the size and turn shown, /Rect is the turned box's bounds.
  const auto saved = app().work_dir() / "handles-saved.pdf";
  app().answer_dialogs({saved.string()});
  app().eval("document.activeElement?.blur(); return null");
  focus_window();
  xdotool("key ctrl+s");
  ASSERT_TRUE(wait_for_file(saved));
  ASSERT_TRUE(wait_until("document.title === 'handles-saved.pdf – Vellumark'"));
  const auto stamps = saved_stamps(saved);
  ASSERT_EQ(stamps.at(0).size(), 1u);
  const SavedStamp& s = stamps[0][0];
  EXPECT_NEAR(s.record.at("width").get<double>(), turned.width, 0.01);
  EXPECT_NEAR(s.record.at("height").get<double>(), turned.height, 0.01);
  EXPECT_EQ(s.record.at("rotation"), 30);
  const double r = M_PI / 6;
  const double bw = turned.width * std::cos(r) + turned.height * std::sin(r);
  const double bh = turned.width * std::sin(r) + turned.height * std::cos(r);
  const double mid_x = turned.left + turned.width / 2, mid_y = 792 - (turned.top + turned.height / 2);
  EXPECT_NEAR(s.rect[0], mid_x - bw / 2, 0.01);
  EXPECT_NEAR(s.rect[1], mid_y - bh / 2, 0.01);
  EXPECT_NEAR(s.rect[2], mid_x + bw / 2, 0.01);
  EXPECT_NEAR(s.rect[3], mid_y + bh / 2, 0.01);

  // Pixels: the page on the screen (selection cleared) against PDFium's drawing of the saved
  // page at one pixel per point, around the turned box: the same red in the same place.
  app().eval("const el = document.querySelector('.stamp-overlay'); el.focus();"
             "el.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); el.blur(); return null");
  ASSERT_TRUE(wait_for(by_test_id("stamp-rotate"), false));
  xdotool("mousemove " + screen_point(o, page.x + 560, page.y + 600));  // no hover look
  std::this_thread::sleep_for(300ms);
  const auto screen_png = e2e::artefact_path("workflow_turned_stamp.png");
  screenshot("workflow_turned_stamp.png");
  const auto pdfium_png = app().work_dir() / "handles-pdfium.png";
  std::string out;
  ASSERT_EQ(e2e::run(e2e::quote(e2e::app_executable()) + " render " + e2e::quote(saved) + " --page 1 --scale 1 -o " +
                         e2e::quote(pdfium_png),
                     &out),
            0)
      << out;
  const int x0 = static_cast<int>(std::floor(mid_x - bw / 2)) - 6, y0 = static_cast<int>(std::floor(792 - mid_y - bh / 2)) - 6;
  const int w = static_cast<int>(std::ceil(bw)) + 12, h = static_cast<int>(std::ceil(bh)) + 12;
  const fixtures::Raster on_screen =
      crop_png(screen_png, o.dx + static_cast<int>(std::lround(page.x)) + x0, o.dy + static_cast<int>(std::lround(page.y)) + y0, w, h);
  const fixtures::Raster in_pdf = crop_png(pdfium_png, x0, y0, w, h);
  const auto in_pdf_png = pdfium_png;
  ASSERT_EQ(on_screen.width, in_pdf.width);
  ASSERT_EQ(on_screen.height, in_pdf.height);
  // The red's bounds: the outer frame decides them, so they hold however the two engines
  // shape the word inside.
  struct Bounds {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    long n = 0;
    void add(int x, int y) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      n++;
    }
  } a, b;
  long both = 0, either = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const bool sa = red(on_screen.at(x, y)), sb = red(in_pdf.at(x, y));
      if (sa) a.add(x, y);
      if (sb) b.add(x, y);
      both += sa && sb;
      either += sa || sb;
    }
  }
  ASSERT_GT(a.n, 1000) << "the stamp shows on the screen";
  ASSERT_GT(b.n, 1000) << "the stamp is drawn in the PDF";
  EXPECT_GT(static_cast<double>(both) / either, 0.6) << "red pixels in common: " << both << " of " << either;
  EXPECT_NEAR(a.x0, b.x0, 1) << "left";
  EXPECT_NEAR(a.y0, b.y0, 1) << "top";
  EXPECT_NEAR(a.x1, b.x1, 1) << "right";
  EXPECT_NEAR(a.y1, b.y1, 1) << "bottom";
  std::filesystem::copy_file(in_pdf_png, e2e::artefact_path("workflow_turned_stamp_pdfium.png"),
                             std::filesystem::copy_options::overwrite_existing);
  discard_all();
}

// "Duplicate to Pages…" from a stamp's right-click menu: All pages of a three-page document puts
// a copy on pages 2 and 3 at the same place, saved as one annotation per page.
TEST(Workflow, DuplicateToPagesCopiesAStampToEveryPage) {
  open_fresh("three.pdf", 3);
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  arm(o, "stamp-void");
  click_at(o, page.x + 250, page.y + 250);
  ASSERT_TRUE(wait_overlays(1));
  const Rect stamp = query(".stamp-overlay");
  click_at(o, stamp.cx(), stamp.cy(), 3);
  ASSERT_TRUE(wait_for(by_test_id("stamp-menu-duplicate")));
  click(o, by_test_id("stamp-menu-duplicate"));
  ASSERT_TRUE(wait_for(by_test_id("duplicate-dialog")));
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"duplicate-summary\"]').textContent"),
            "2 copies: pages 2 and 3.");
  std::this_thread::sleep_for(200ms);
  screenshot("workflow_duplicate_dialog.png");
  click(o, by_test_id("duplicate-submit"));
  ASSERT_TRUE(wait_for(by_test_id("duplicate-dialog"), false));
  for (int p = 2; p <= 3; p++) {
    click(o, by_test_id("page-next"));
    ASSERT_TRUE(wait_until("document.querySelector('[data-testid=\"page-indicator\"]').textContent.startsWith('" +
                           std::to_string(p) + " ')"));
    ASSERT_TRUE(wait_overlays(1)) << "page " << p;
    const Rect copy = query(".stamp-overlay");
    EXPECT_NEAR(copy.x, stamp.x, 0.01);
    EXPECT_NEAR(copy.y, stamp.y, 0.01);
  }

  const auto saved = app().work_dir() / "three-saved.pdf";
  app().answer_dialogs({saved.string()});
  app().eval("document.activeElement?.blur(); return null");
  focus_window();
  xdotool("key ctrl+s");
  ASSERT_TRUE(wait_for_file(saved));
  ASSERT_TRUE(wait_until("document.title === 'three-saved.pdf – Vellumark'"));
  const auto stamps = saved_stamps(saved);
  ASSERT_EQ(stamps.size(), 3u);
  for (int p = 0; p < 3; p++) {
    ASSERT_EQ(stamps[p].size(), 1u) << "page " << p + 1;
    for (int k = 0; k < 4; k++) EXPECT_NEAR(stamps[p][0].rect[k], stamps[0][0].rect[k], 0.001);
    EXPECT_EQ(stamps[p][0].record.at("page_index"), p);
  }
  // One undo takes every copy away.
  focus_window();
  xdotool("key ctrl+z");
  ASSERT_TRUE(wait_overlays(0)) << "page 3 has no copy after the undo";

  // Edit ▸ Duplicate to Pages… (Ctrl+D) asks about the selected stamp too.
  click(o, by_test_id("page-prev"));
  click(o, by_test_id("page-prev"));
  ASSERT_TRUE(wait_overlays(1));
  click(o, ".stamp-overlay");
  ASSERT_TRUE(wait_for(".stamp-overlay.selected"));
  focus_window();
  xdotool("key ctrl+d");
  ASSERT_TRUE(wait_for(by_test_id("duplicate-dialog")));
  xdotool("key Escape");
  ASSERT_TRUE(wait_for(by_test_id("duplicate-dialog"), false));
  discard_all();
}

// Alt and the arrows make the selected stamp larger and turn it, each quick run of presses one
// undo step; the saved annotation has the size and turn shown. A click on the page beside the
// stamp, with nothing to place, lets it go.
TEST(Workflow, TheKeyboardResizesAndTurnsASelectedStampAndAClickBesideItLetsItGo) {
  Offset o;
  Rect page;
  ASSERT_NO_FATAL_FAILURE(place_void_at_actual_size("keys.pdf", &o, &page));
  click(o, ".stamp-overlay");  // selected, and the keys go to it
  ASSERT_TRUE(wait_until("document.activeElement?.classList.contains('stamp-overlay') === true"));
  const Shown placed = shown_stamp();
  ASSERT_NEAR(placed.width, 170, 0.01);
  const std::string width = "parseFloat(document.querySelector('.stamp-overlay').style.width)";
  const std::string turn = "(document.querySelector('.stamp-overlay').style.transform || '')";
  const double grown = 170 * std::pow(1.01, 3);

  focus_window();
  xdotool("key alt+Up alt+Up alt+Up");
  ASSERT_TRUE(wait_until("Math.abs(" + width + " - " + std::to_string(grown) + ") < 0.01")) << shown_stamp().width;
  xdotool("key alt+shift+Right");
  ASSERT_TRUE(wait_until(turn + " === 'rotate(15deg)'"));
  const Shown keyed = shown_stamp();
  EXPECT_NEAR(keyed.height, 70 * std::pow(1.01, 3), 0.01) << "the aspect ratio is kept";
  EXPECT_NEAR(keyed.left + keyed.width / 2, placed.left + placed.width / 2, 0.01) << "about its centre";
  EXPECT_NEAR(keyed.top + keyed.height / 2, placed.top + placed.height / 2, 0.01);

  // One undo step per run of presses: the turn, then the three size steps together.
  xdotool("key ctrl+z");
  ASSERT_TRUE(wait_until(turn + " === ''"));
  EXPECT_NEAR(shown_stamp().width, grown, 0.01);
  xdotool("key ctrl+z");
  ASSERT_TRUE(wait_until("Math.abs(" + width + " - 170) < 0.01"));
  xdotool("key ctrl+shift+z ctrl+shift+z");
  ASSERT_TRUE(wait_until(turn + " === 'rotate(15deg)'"));
  EXPECT_NEAR(shown_stamp().width, grown, 0.01);

  // The Edit menu lists the keys beside its size and turn items; kept as a picture.
  xdotool("key F10");
  std::this_thread::sleep_for(300ms);
  xdotool("key Right");
  std::this_thread::sleep_for(500ms);
  screenshot("workflow_edit_menu.png");
  xdotool("key Escape");
  std::this_thread::sleep_for(200ms);
  xdotool("key Escape");  // the menu bar, or else the stamp: let go (selected again below)
  focus_window();
  click(o, ".stamp-overlay");

  // A click on the page beside the stamp: no longer selected, no handles; the stamp stays.
  ASSERT_TRUE(wait_for(".stamp-overlay.selected"));
  click_at(o, page.x + 480, page.y + 120);
  ASSERT_TRUE(wait_for(".stamp-overlay.selected", false));
  EXPECT_TRUE(wait_for(by_test_id("stamp-rotate"), false));
  EXPECT_EQ(overlays(), 1);

  const auto saved = app().work_dir() / "keys-saved.pdf";
  app().answer_dialogs({saved.string()});
  app().eval("document.activeElement?.blur(); return null");
  focus_window();
  xdotool("key ctrl+s");
  ASSERT_TRUE(wait_for_file(saved));
  ASSERT_TRUE(wait_until("document.title === 'keys-saved.pdf – Vellumark'"));
  const auto stamps = saved_stamps(saved);
  ASSERT_EQ(stamps.at(0).size(), 1u);
  const Json& record = stamps[0][0].record;
  EXPECT_NEAR(record.at("width").get<double>(), keyed.width, 0.01);
  EXPECT_NEAR(record.at("height").get<double>(), keyed.height, 0.01);
  EXPECT_EQ(record.at("rotation"), 15);
  EXPECT_NEAR(record.at("x").get<double>(), keyed.left, 0.01);
  EXPECT_NEAR(record.at("y").get<double>(), 792 - keyed.top - keyed.height, 0.01);
  discard_all();
}

// A file chosen with Ctrl+O that is no PDF: the message names it, and the document shown stays.
TEST(Workflow, AFileChosenWithCtrlOThatCannotBeOpenedIsNamedInTheMessage) {
  open_fresh("kept.pdf");
  const auto broken = app().work_dir() / "scan-broken.pdf";
  {
    std::ofstream out(broken, std::ios::binary);
    out << "this is not a PDF\n";
  }
  app().answer_dialogs({broken.string()});
  const auto asked = app().dialog_calls().size();
  app().eval("document.activeElement?.blur(); return null");
  focus_window();
  xdotool("key ctrl+o");
  ASSERT_TRUE(wait_for(by_test_id("error-toast")));
  ASSERT_GT(app().dialog_calls().size(), asked);
  EXPECT_EQ(app().dialog_calls().back().at("kind"), "open_file");
  const std::string text =
      app().eval("return document.querySelector('[data-testid=\"error-toast\"]').textContent").get<std::string>();
  EXPECT_EQ(text.rfind("Could not open scan-broken.pdf: ", 0), 0u) << text;
  EXPECT_EQ(app().eval("return document.title"), "kept.pdf – Vellumark");
  app().eval("document.querySelector('.toast-close').click(); return null");
  ASSERT_TRUE(wait_for(by_test_id("error-toast"), false));
}

// Enter pressed the moment the field values dialog shows places the remembered values, not
// empty fields.
TEST(Workflow, EnterAtOnceInTheFieldValuesDialogPlacesTheRememberedValues) {
  open_fresh("fields.pdf");
  app().invoke("save_field_values", {{"values", {{"approver", "Zed"}}}});
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  arm(o, "stamp-approved");
  focus_window();
  // The click and Enter in one go, as fast as the keyboard sends them.
  xdotool("mousemove " + screen_point(o, page.x + 250, page.y + 250) + " click 1 key --delay 0 Return");
  ASSERT_TRUE(wait_overlays(1));
  ASSERT_TRUE(wait_for(by_test_id("field-values-dialog"), false));
  // The stamp's own values, as Enter on the selected stamp shows them.
  click(o, ".stamp-overlay");
  ASSERT_TRUE(wait_until("document.activeElement?.classList.contains('stamp-overlay') === true"));
  xdotool("key Return");
  ASSERT_TRUE(wait_for(by_test_id("field-values-dialog")));
  ASSERT_TRUE(wait_until("!document.querySelector('[data-testid=\"field-approver\"]').readOnly"));
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"field-approver\"]').value"), "Zed");
  EXPECT_NE(app().eval("return document.querySelector('[data-testid=\"field-date\"]').value"), "");
  xdotool("key Escape");
  ASSERT_TRUE(wait_for(by_test_id("field-values-dialog"), false));
  discard_all();
}

}  // namespace

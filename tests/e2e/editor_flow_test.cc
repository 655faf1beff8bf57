// The template editor and the stamp palette in the running app: a template is created with "+",
// drawn in the editor through its toolbar and property inputs, saved, exported and imported
// back, dragged onto a page with real pointer events, filled in, and saved into a PDF whose
// stamp shows what was drawn where it was dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/harness.h"
#include "e2e/screen.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

// Sets an input the way typing does for the page's components (value, then input and change).
void set_input(const std::string& test_id, const std::string& value) {
  const Json r = app().eval(
      "const el = document.querySelector(" + js_string(by_test_id(test_id)) +
      "); if (!el) return 'missing';"
      "const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : "
      "HTMLInputElement.prototype;"
      "Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, " + js_string(value) + ");"
      "el.dispatchEvent(new Event('input', {bubbles: true}));"
      "el.dispatchEvent(new Event('change', {bubbles: true})); return el.value;");
  ASSERT_EQ(r, value) << test_id;
}

// Types into an input with the real keyboard, replacing what it holds.
void type_into(const Offset& o, const std::string& test_id, const std::string& text) {
  click(o, by_test_id(test_id));
  xdotool("key ctrl+a BackSpace");
  xdotool("type --delay 20 " + e2e::quote(text));
  const std::string get = "return document.querySelector(" + js_string(by_test_id(test_id)) + ").value";
  Json value;
  for (int i = 0; i < 30 && (value = app().eval(get)) != text; i++) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(value, text) << "typed into " << test_id;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Json stamps() { return app().invoke("get_stamps"); }

Json find_template(const std::string& name) {
  for (const Json& t : stamps()) {
    if (t.at("name") == name) return t;
  }
  return nullptr;
}

void screenshot(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::string out;
  const int rc = e2e::run("import -display " + e2e::shared_display().name() + " -window root " +
                              e2e::quote(path),
                          &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST(EditorFlow, CreateEditSaveExportImportDragFillAndSave) {
  const auto work = app().work_dir();
  const auto source = work / "letter.pdf";
  fixtures::write_blank_pdf(source, 1);
  ASSERT_TRUE(app().eval("return !!(await window.__tutorial_open_file(" +
                         js_string(source.string()) + "))") == true);
  ASSERT_TRUE(wait_for(by_test_id("page-container")));
  const Offset o = measure_offset();

  // Create: "+" saves "New Stamp" and opens the editor on it.
  ASSERT_TRUE(wait_for("[data-testid=\"create-stamp\"]"));
  click(o, "[data-testid=\"create-stamp\"]");
  // Without a window manager, the first click on the window may only focus it: click again.
  if (!wait_for(by_test_id("stamp-editor"))) click(o, "[data-testid=\"create-stamp\"]");
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  EXPECT_EQ(app().eval("return document.querySelector('.stamp-editor-header h2').textContent"),
            "Edit Stamp: New Stamp");
  EXPECT_TRUE(app().eval("return typeof window.__STAMP_EDITOR_ADD_ELEMENT__") == "function");

  // Draw: a red rectangle and a text with the date placeholder.
  set_input("template-name", "E2E Stamp");
  click(o, by_test_id("add-rect"));
  ASSERT_TRUE(wait_for(by_test_id("prop-w")));
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"prop-w\"]').value"), "50");
  type_into(o, "prop-x", "20");
  type_into(o, "prop-y", "30");
  set_input("prop-fill", "#ff0000");
  set_input("prop-stroke", "#ff0000");

  // Shapes dragged on the canvas with the real pointer keep the place where they were let go
  // (zoom 3: three pixels per unit).
  const Rect stage = query("[data-testid=\"editor-canvas\"] .konvajs-content");
  const auto drag_on_canvas = [&](double ux, double uy, int dx, int dy) {
    const double sx = stage.x + ux * 3, sy = stage.y + uy * 3;
    xdotool("mousemove " + screen_point(o, sx, sy));
    std::this_thread::sleep_for(100ms);
    xdotool("mousedown 1");
    for (int k = 1; k <= 4; k++) {
      std::this_thread::sleep_for(60ms);
      xdotool("mousemove " + screen_point(o, sx + dx * k / 4.0, sy + dy * k / 4.0));
    }
    std::this_thread::sleep_for(100ms);
    xdotool("mouseup 1");
    std::this_thread::sleep_for(200ms);
  };
  const auto value_of = [&](const std::string& test_id) {
    return app().eval("return document.querySelector(" + js_string(by_test_id(test_id)) + ")?.value ?? null");
  };
  drag_on_canvas(45, 46, 30, 15);
  EXPECT_EQ(value_of("prop-x"), "30");
  EXPECT_EQ(value_of("prop-y"), "35");
  click(o, by_test_id("add-line"));
  ASSERT_TRUE(wait_for(by_test_id("prop-x1")));
  // The line runs from (10, 40) to (80, 40); it is pressed away from the transformer's anchors.
  drag_on_canvas(27, 40, 15, 30);
  EXPECT_EQ(value_of("prop-x1"), "15");
  EXPECT_EQ(value_of("prop-y1"), "50");
  EXPECT_EQ(value_of("prop-x2"), "85");
  EXPECT_EQ(value_of("prop-y2"), "50");
  click(o, by_test_id("element-delete"));
  ASSERT_TRUE(wait_for(by_test_id("layer-3"), false));
  click(o, by_test_id("layer-2"));
  type_into(o, "prop-x", "20");
  type_into(o, "prop-y", "30");

  click(o, by_test_id("add-text"));
  ASSERT_TRUE(wait_for(by_test_id("prop-content")));
  type_into(o, "prop-content", "Date: {{date}}");
  type_into(o, "prop-x", "80");
  type_into(o, "prop-y", "20");
  type_into(o, "prop-fontSize", "14");
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"layer-3\"]').textContent"),
            "textDate: {{date}}");

  // The editor with the template open, kept as an artefact.
  std::this_thread::sleep_for(300ms);
  screenshot(e2e::artefact_path("editor.png"));

  click(o, by_test_id("editor-save"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
  ASSERT_TRUE(wait_for(by_test_id("stamp-e2e-stamp")));
  const Json saved = find_template("E2E Stamp");
  ASSERT_TRUE(saved.is_object()) << stamps().dump();
  const std::string id = saved.at("id");
  EXPECT_EQ(stamps()[0].at("id"), id) << "a new template comes first";
  ASSERT_EQ(saved.at("elements").size(), 4u) << saved.dump();
  EXPECT_EQ(saved.at("elements")[2],
            Json::parse(R"({"type":"rect","x":20,"y":30,"w":50,"h":32,"fill":"#ff0000",)"
                        R"("stroke":"#ff0000","strokeWidth":1,"cornerRadius":null,"opacity":null,"rotation":null})"));
  EXPECT_EQ(saved.at("elements")[3].at("content"), "Date: {{date}}");
  EXPECT_EQ(saved.at("elements")[3].at("x"), 80);
  EXPECT_EQ(saved.at("elements")[3].at("fontSize"), 14);

  // Export through the card's menu, then import the file back unchanged.
  const auto exported = work / "exported.json";
  app().answer_dialogs({exported.string()});
  click(o, by_test_id("stamp-e2e-stamp"), 3);
  ASSERT_TRUE(wait_for(by_test_id("context-menu")));
  app().eval(
      "[...document.querySelectorAll('[data-testid=\"context-menu\"] button')]"
      ".find(b => b.textContent === 'Export').setAttribute('data-testid', 'menu-export');");
  click(o, by_test_id("menu-export"));
  ASSERT_TRUE(wait_for_file(exported));
  EXPECT_EQ(Json::parse(read_file(exported)), saved);
  const auto calls = app().dialog_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().at("suggested_name"), "E2E Stamp.json") << "the name as written";

  app().answer_dialogs({exported.string()});
  // "Import" in the palette's title bar.
  const auto choose_import = [&] {
    ASSERT_TRUE(wait_for(by_test_id("import-stamp")));
    click(o, by_test_id("import-stamp"));
  };
  ASSERT_NO_FATAL_FAILURE(choose_import());
  for (int i = 0; i < 50 && app().dialog_calls().size() < calls.size() + 1; i++) {
    std::this_thread::sleep_for(100ms);
  }
  // The import is announced and its card drawn out.
  ASSERT_TRUE(wait_until("document.querySelector('[data-testid=\"palette-notice\"]')?.textContent === "
                         "'Imported \u201cE2E Stamp\u201d'"));
  EXPECT_TRUE(app().eval("return document.querySelector('[data-testid=\"stamp-e2e-stamp\"]')"
                         ".classList.contains('fresh')") == true);
  EXPECT_EQ(find_template("E2E Stamp"), saved);

  // The same file with a date field added, imported as a user would after editing it.
  Json with_field = saved;
  with_field["fields"] = Json::parse(
      R"([{"key":"date","label":"Date","field_type":"date","default_value":""}])");
  const auto edited = work / "with-field.json";
  std::ofstream(edited) << with_field.dump(2);
  app().answer_dialogs({edited.string()});
  ASSERT_NO_FATAL_FAILURE(choose_import());
  bool imported = false;
  for (int i = 0; i < 80 && !imported; i++) {
    imported = app().eval(
                   "return document.querySelector('[data-testid=\"stamp-e2e-stamp\"]')"
                   "?.textContent.includes('Date') ?? false") == true;
    if (!imported) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(imported) << "the card should list the imported field";

  // Drag the card onto the page with real pointer events.
  const Rect card = query(by_test_id("stamp-e2e-stamp"));
  const Rect page = query(by_test_id("page-container"));
  const double drop_px = 300, drop_py = 300;  // in the page container, zoom 1
  xdotool("mousemove " + screen_point(o, card.cx(), card.cy()));
  std::this_thread::sleep_for(150ms);
  xdotool("mousedown 1");
  std::this_thread::sleep_for(150ms);
  // A few pixels first (still a press), then past the threshold and across to the page.
  const double path[][2] = {{card.cx() - 3, card.cy() + 2},
                            {card.cx() - 20, card.cy() + 10},
                            {(card.cx() + page.x + drop_px) / 2, (card.cy() + page.y + drop_py) / 2},
                            {page.x + drop_px + 40, page.y + drop_py - 20},
                            {page.x + drop_px, page.y + drop_py}};
  for (const auto& p : path) {
    xdotool("mousemove " + screen_point(o, p[0], p[1]));
    std::this_thread::sleep_for(120ms);
  }
  bool over = false;
  for (int i = 0; i < 20 && !over; i++) {
    over = app().eval("return document.querySelector('[data-testid=\"page-container\"]')"
                      ".classList.contains('drag-over')") == true;
    if (!over) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(over) << "the page is highlighted while the drag is over it";
  xdotool("mouseup 1");

  // Fill the field: the date input opens with today's date; the typed value replaces it.
  ASSERT_TRUE(wait_for(by_test_id("field-date")));
  EXPECT_NE(app().eval("return document.querySelector('[data-testid=\"field-date\"]').value"), "");
  type_into(o, "field-date", "2026-12-15");
  click(o, by_test_id("place-stamp"));
  ASSERT_TRUE(wait_for(".stamp-overlay"));

  // Save As through the scripted dialog.
  const auto out = work / "stamped.pdf";
  app().answer_dialogs({out.string()});
  click(o, by_test_id("save-as"));
  ASSERT_TRUE(wait_for_file(out));
  std::this_thread::sleep_for(300ms);

  std::string check;
  EXPECT_TRUE(fixtures::qpdf_check(out, &check)) << check;
  auto pdf = fixtures::load(out);
  auto pages = pdf->getAllPages();
  ASSERT_EQ(pages.size(), 1u);
  auto annots = pages[0].getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  ASSERT_EQ(annots.getArrayNItems(), 1);
  auto annot = annots.getArrayItem(0);
  EXPECT_EQ(annot.getKey("/Subtype").getName(), "/Stamp");
  // The box: its bottom edge centred on the drop point (x = 300 − 100, y = 792 − 300).
  auto rect = annot.getKey("/Rect");
  const double x0 = rect.getArrayItem(0).getNumericValue();
  const double y0 = rect.getArrayItem(1).getNumericValue();
  const double x1 = rect.getArrayItem(2).getNumericValue();
  const double y1 = rect.getArrayItem(3).getNumericValue();
  EXPECT_NEAR(x0, 200, 1.5);
  EXPECT_NEAR(y0, 492, 1.5);
  EXPECT_NEAR(x1 - x0, 200, 0.01);
  EXPECT_NEAR(y1 - y0, 80, 0.01);
  const std::string appearance = fixtures::stream_text(annot.getKey("/AP").getKey("/N"));
  EXPECT_NE(appearance.find("Date: 2026-12-15"), std::string::npos) << appearance;
  EXPECT_EQ(appearance.find("{{date}}"), std::string::npos) << appearance;

  // The rendering: red inside the rectangle, ink where the text stands, in the dropped box.
  const fixtures::Raster img = fixtures::render(out, 1, {.dpi = 72});
  const int left = static_cast<int>(std::lround(x0));
  const int top = static_cast<int>(std::lround(792 - y1));
  long red = 0, area = 0;
  for (int y = top + 33; y < top + 59; y++) {
    for (int x = left + 23; x < left + 67; x++) {
      const uint8_t* p = img.at(x, y);
      area++;
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) red++;
    }
  }
  EXPECT_GT(red, area * 9 / 10) << "the rectangle is red where it was drawn";
  EXPECT_GT(img.ink(left + 80, top + 18, left + 195, top + 38), 60) << "the filled text shows";
  EXPECT_LT(img.ink(left + 80, top + 62, left + 195, top + 78), 5) << "below the text stays blank";
  EXPECT_LT(img.ink(left - 60, top, left - 10, top + 80), 5) << "left of the stamp stays blank";
}

}  // namespace

namespace {

// A field made in the editor alone: "{{inspector}}" typed into a text becomes a field of the
// stamp, the placement asks for it, and the typed value is the stamp's text in the saved PDF.
TEST(EditorFlow, FieldTypedIntoATextIsAskedForAndPrinted) {
  const auto work = app().work_dir();
  const auto source = work / "inspection.pdf";
  fixtures::write_blank_pdf(source, 1);
  ASSERT_TRUE(app().eval("return !!(await window.__tutorial_open_file(" +
                         js_string(source.string()) + "))") == true);
  // The stamps of the test before are not saved in place: opening another file asks first.
  if (wait_for(by_test_id("save-changes-discard"))) {
    app().eval("document.querySelector('" + by_test_id("save-changes-discard") + "').click(); return true");
  }
  ASSERT_TRUE(wait_for(by_test_id("save-changes-discard"), false));
  ASSERT_TRUE(wait_for(by_test_id("page-container")));
  const Offset o = measure_offset();

  click(o, "[data-testid=\"create-stamp\"]");
  // Without a window manager, the first click on the window may only focus it: click again.
  if (!wait_for(by_test_id("stamp-editor"))) click(o, "[data-testid=\"create-stamp\"]");
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  type_into(o, "template-name", "Quality Check");
  // The "NEW STAMP" text: its content with a placeholder, typed with the keyboard.
  click(o, by_test_id("layer-1"));
  ASSERT_TRUE(wait_for(by_test_id("prop-content")));
  type_into(o, "prop-content", "Checked by {{inspector}}");
  type_into(o, "prop-fontSize", "12");
  ASSERT_TRUE(wait_for(by_test_id("field-row-inspector"))) << "the placeholder shows as a field";
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"field-label-inspector\"]').value"),
            "Inspector");
  type_into(o, "field-label-inspector", "Inspected by");

  std::this_thread::sleep_for(300ms);
  screenshot(e2e::artefact_path("editor-fields.png"));

  click(o, by_test_id("editor-save"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
  ASSERT_TRUE(wait_for(by_test_id("stamp-quality-check")));
  const Json saved = find_template("Quality Check");
  ASSERT_TRUE(saved.is_object()) << stamps().dump();
  EXPECT_EQ(saved.at("fields"), Json::parse(R"([{"key":"inspector","label":"Inspected by",)"
                                            R"("field_type":"text","default_value":""}])"));

  // Arm the card, click the page: the dialog asks for exactly that field.
  click(o, by_test_id("stamp-quality-check"));
  const Rect page = query(by_test_id("page-container"));
  click_at(o, page.x + 300, page.y + 200);
  ASSERT_TRUE(wait_for(by_test_id("field-inspector")));
  EXPECT_EQ(app().eval("return document.querySelectorAll('[data-testid=\"field-values-dialog\"] input').length"), 1);
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"field-values-dialog\"] label').textContent"),
            "Inspected by");
  type_into(o, "field-inspector", "Dana Scully");
  click(o, by_test_id("place-stamp"));
  ASSERT_TRUE(wait_for(by_test_id("field-inspector"), false));
  ASSERT_TRUE(wait_until("document.querySelectorAll('.stamp-overlay').length === 1"));

  const auto out = work / "inspected.pdf";
  app().answer_dialogs({out.string()});
  click(o, by_test_id("save-as"));
  ASSERT_TRUE(wait_for_file(out));
  std::this_thread::sleep_for(300ms);

  std::string text;
  ASSERT_EQ(e2e::run("pdftotext " + e2e::quote(out) + " -", &text), 0) << text;
  EXPECT_NE(text.find("Checked by Dana Scully"), std::string::npos) << text;
  EXPECT_EQ(text.find("{{inspector}}"), std::string::npos) << text;
}

}  // namespace

namespace {

// The colour of each pixel of a one-pixel-wide column of the screen, from `top` for `height`.
std::vector<std::array<int, 3>> screen_column(const std::filesystem::path& shot, int x, int top, int height) {
  std::string out;
  const int rc = e2e::run("convert " + e2e::quote(shot) + " -crop 1x" + std::to_string(height) + "+" +
                              std::to_string(x) + "+" + std::to_string(top) + " +repage txt:-",
                          &out);
  EXPECT_EQ(rc, 0) << out;
  std::vector<std::array<int, 3>> column;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto hash = line.find('#');
    if (line.starts_with("#") || hash == std::string::npos) continue;
    const std::string hex = line.substr(hash + 1, 6);
    column.push_back({std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
                      std::stoi(hex.substr(4, 2), nullptr, 16)});
  }
  return column;
}

// Strokes are drawn in template units: at 300 % a 2-unit frame is 6 pixels thick on the canvas.
// Then the palette in the dark theme, set through the Settings dialog, kept as an artefact.
TEST(EditorFlow, StrokesGrowWithTheZoomAndTheDarkTheme) {
  const Offset o = measure_offset();
  click(o, "[data-testid=\"create-stamp\"]");
  // Without a window manager, the first click on the window may only focus it: click again.
  if (!wait_for(by_test_id("stamp-editor"))) click(o, "[data-testid=\"create-stamp\"]");
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  click(o, by_test_id("add-rect"));
  ASSERT_TRUE(wait_for(by_test_id("prop-strokeWidth")));
  type_into(o, "prop-strokeWidth", "2");
  // The rectangle stands at (10, 10), 50 × 32; a click on the bare paper clears the selection.
  const Rect stage = query("[data-testid=\"editor-canvas\"] .konvajs-content");
  click_at(o, stage.x + 150 * 3, stage.y + 70 * 3);
  ASSERT_TRUE(wait_for(by_test_id("prop-strokeWidth"), false)) << "the selection was cleared";
  std::this_thread::sleep_for(300ms);
  const auto shot = e2e::artefact_path("editor-zoom-300.png");
  screenshot(shot);
  // Down the rectangle's middle (x = 35 units) across its top edge (y = 10 units).
  const auto column = screen_column(shot, o.dx + static_cast<int>(std::lround(stage.x + 35 * 3)),
                                    o.dy + static_cast<int>(std::lround(stage.y)), 20 * 3);
  ASSERT_EQ(column.size(), 60u);
  int dark = 0;
  for (const auto& p : column) dark += p[0] < 0x80 && p[1] < 0x80 && p[2] < 0x80;
  EXPECT_EQ(dark, 6) << "a 2-unit stroke at 300 %";

  click(o, by_test_id("editor-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("editor-discard-question")));
  click(o, by_test_id("editor-discard"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));

  click(o, by_test_id("settings"));
  ASSERT_TRUE(wait_for(by_test_id("open-settings")));
  click(o, by_test_id("open-settings"));
  ASSERT_TRUE(wait_for(by_test_id("settings-dialog")));
  set_input("settings-theme", "dark");
  click(o, by_test_id("settings-save"));
  ASSERT_TRUE(wait_for(by_test_id("settings-dialog"), false));
  EXPECT_EQ(app().eval("return document.documentElement.dataset.theme ?? null"), "dark");
  EXPECT_EQ(app().invoke("get_settings").value("theme", ""), "dark");
  std::this_thread::sleep_for(300ms);
  screenshot(e2e::artefact_path("palette-dark.png"));

  app().invoke("save_settings", {{"dateFormat", "locale"}, {"defaultZoom", 1}, {"theme", "system"}});
  app().eval("delete document.documentElement.dataset.theme; return null");
}

}  // namespace

namespace {

// Pixels that are not (near) white: drawn ink, grey outlines and the checkerboard alike.
std::vector<bool> ink_mask(const fixtures::Raster& img, int x0, int y0, int w, int h) {
  std::vector<bool> mask(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const uint8_t* p = img.at(x0 + x, y0 + y);
      mask[static_cast<size_t>(y) * w + x] = std::min({p[0], p[1], p[2]}) < 235;
    }
  }
  return mask;
}

// The share of `a`'s ink pixels that have ink of `b` within `r` pixels.
double covered_by(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h, int r) {
  long ink = 0, near = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (!a[static_cast<size_t>(y) * w + x]) continue;
      ink++;
      bool found = false;
      for (int dy = -r; dy <= r && !found; dy++) {
        for (int dx = -r; dx <= r && !found; dx++) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < w && v < h && b[static_cast<size_t>(v) * w + u];
        }
      }
      near += found;
    }
  }
  return ink == 0 ? 0 : static_cast<double>(near) / ink;
}

// The editor's turned preview draws what the PDF will: a stamp turned by 30° whose frame is a
// 2-unit rounded rectangle shows that frame, turned, in the same box, with nothing else (no
// unturned square outline of the canvas, no checkerboard corners), pixel for pixel against
// the saved stamp rendered at the same scale.
TEST(EditorFlow, TurnedPreviewDrawsTheSavedFrame) {
  const Json frame = Json::parse(
      R"([{"type":"rect","x":0,"y":0,"w":200,"h":80,"fill":"transparent","stroke":"#2f7eda",)"
      R"("strokeWidth":2,"cornerRadius":4}])");
  const Json t = {{"id", "custom_turned"}, {"name", "Turned"}, {"fields", Json::array()}, {"color", "#2f7eda"},
                  {"width", 200}, {"height", 80}, {"rotation", 30}, {"elements", frame}};
  ASSERT_FALSE(app().invoke("save_stamp_template", {{"template", t}}).contains("__error"));
  app().eval("await window.__tutorial_reload_stamps(); return null");
  ASSERT_TRUE(wait_for(by_test_id("stamp-turned")));
  const Offset o = measure_offset();

  app().eval("document.querySelector('[data-testid=\"stamp-turned\"] [aria-label=\"Edit stamp\"]').click(); return null");
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  click(o, by_test_id("preview-rotation"));
  if (!wait_until("document.querySelector('[data-testid=\"preview-rotation\"]').checked")) {
    click(o, by_test_id("preview-rotation"));
  }
  ASSERT_TRUE(wait_until("document.querySelector('[data-testid=\"preview-rotation\"]').checked"));
  // The stage is the turned stamp's bounding box at 300 %.
  const double bw = 200 * std::cos(M_PI / 6) + 80 * 0.5, bh = 200 * 0.5 + 80 * std::cos(M_PI / 6);
  ASSERT_TRUE(wait_until("Math.abs(document.querySelector('[data-testid=\"editor-canvas\"] .konvajs-content')"
                         ".getBoundingClientRect().width - " + std::to_string(bw * 3) + ") < 1"));
  xdotool("mousemove 5 5");
  std::this_thread::sleep_for(400ms);
  const Rect stage = query("[data-testid=\"editor-canvas\"] .konvajs-content");
  const fixtures::Raster shot = e2e::screen::grab(e2e::artefact_path("editor-turned-preview.png"));

  // The same stamp saved onto a blank page and rendered at 216 dpi (three pixels a point).
  const auto work = app().work_dir();
  const auto source = work / "turned-source.pdf";
  const auto out = work / "turned.pdf";
  fixtures::write_blank_pdf(source, 1);
  app().answer_dialogs({out.string()});
  const Json stamp = {{"template_id", "custom_turned"}, {"template_name", "Turned"}, {"page_index", 0},
                      {"x", 150}, {"y", 300}, {"width", 200}, {"height", 80}, {"fields", Json::object()},
                      {"color", "#2f7eda"}, {"elements", frame}, {"rotation", 30}};
  ASSERT_EQ(app().invoke("save_pdf", {{"sourcePath", source.string()}, {"stamps", {stamp}}}), (Json{{"ok", true}}));
  ASSERT_TRUE(wait_for_file(out));
  auto pdf = fixtures::load(out);
  auto pages = pdf->getAllPages();
  auto rect = pages[0].getKey("/Annots").getArrayItem(0).getKey("/Rect");
  const double rx0 = rect.getArrayItem(0).getNumericValue(), ry1 = rect.getArrayItem(3).getNumericValue();
  EXPECT_NEAR(rect.getArrayItem(2).getNumericValue() - rx0, bw, 0.05);
  const fixtures::Raster page = fixtures::render(out, 1, {.dpi = 216});

  const int w = static_cast<int>(std::floor(bw * 3)) - 2, h = static_cast<int>(std::floor(bh * 3)) - 2;
  const auto on_screen = ink_mask(shot, o.dx + static_cast<int>(std::lround(stage.x)) + 1,
                                  o.dy + static_cast<int>(std::lround(stage.y)) + 1, w, h);
  const auto in_pdf = ink_mask(page, static_cast<int>(std::lround(rx0 * 3)) + 1,
                               static_cast<int>(std::lround((792 - ry1) * 3)) + 1, w, h);
  EXPECT_GT(std::count(in_pdf.begin(), in_pdf.end(), true), 2000) << "the frame is drawn in the PDF";
  EXPECT_GT(covered_by(on_screen, in_pdf, w, h, 3), 0.97) << "everything the preview draws, the PDF draws";
  EXPECT_GT(covered_by(in_pdf, on_screen, w, h, 3), 0.97) << "everything the PDF draws, the preview draws";

  click(o, by_test_id("editor-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
}

}  // namespace

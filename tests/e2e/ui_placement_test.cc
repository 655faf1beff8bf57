// Placing a stamp in the running app: a PDF opened through the automation hook shows its page
// and thumbnails, a template is armed in the palette, a real click at a known pixel of the
// zoomed page asks for the field values, Enter places the stamp, and "Save As" writes a PDF
// whose stamp annotation covers exactly the clicked spot, in points.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <thread>

#include "e2e/harness.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

std::vector<double> numbers(QPDFObjectHandle array) {
  std::vector<double> out;
  for (int i = 0; i < array.getArrayNItems(); i++) out.push_back(array.getArrayItem(i).getNumericValue());
  return out;
}

TEST(UiPlacement, ClickOnTheZoomedPagePlacesTheStampWhereThePointerWas) {
  const auto work = app().work_dir();
  const auto source = work / "invoice.pdf";
  const auto saved = work / "invoice-stamped.pdf";
  fixtures::write_blank_pdf(source, 2);

  // Open through the hook: the page image and both thumbnails appear.
  const Json info = app().eval("return await window.__tutorial_open_file(" + js_string(source.string()) + ")");
  ASSERT_EQ(info.at("page_count"), 2) << info.dump();
  ASSERT_TRUE(wait_for(by_test_id("page-container")));
  ASSERT_TRUE(wait_until("document.querySelectorAll('.thumbnail img').length === 2"));
  const Rect page1 = query(by_test_id("page-container"));
  EXPECT_NEAR(page1.width, 612, 0.5);
  EXPECT_NEAR(page1.height, 792, 0.5);
  EXPECT_EQ(app().eval("return document.querySelector('.page-image').naturalWidth"), 612);

  // Zoom to 150 %: a new page image at that scale.
  app().eval(
      "const el = document.querySelector('[data-testid=\"zoom-slider\"]');"
      "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, '1.5');"
      "el.dispatchEvent(new Event('input', {bubbles: true}));");
  ASSERT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth === 918"));
  EXPECT_EQ(app().eval("return document.querySelector('.zoom-label').textContent"), "Zoom: 150%");

  const Offset o = measure_offset();

  // Arm "Approved" (210 × 88 points, fields date and approver) with a real click on its card.
  ASSERT_TRUE(wait_for(by_test_id("stamp-approved")));
  click(o, by_test_id("stamp-approved"));
  ASSERT_TRUE(wait_until("document.querySelector('.armed-hint')?.textContent === "
                         "'Click page to place: Approved'"));

  // Click the page 400 px right of and 300 px below its top-left corner.
  const Rect page = query(by_test_id("page-container"));
  ASSERT_NEAR(page.width, 918, 0.5);
  const int click_x = static_cast<int>(std::ceil(page.x)) + 400;
  const int click_y = static_cast<int>(std::ceil(page.y)) + 300;
  click_at(o, click_x, click_y);
  ASSERT_TRUE(wait_for(by_test_id("field-approver")));
  EXPECT_EQ(app().eval("return document.activeElement?.dataset.testid"), "field-date");

  // Fill the approver with the keyboard; Enter submits.
  click(o, by_test_id("field-approver"));
  xdotool("key ctrl+a BackSpace");
  xdotool("type --delay 20 'Dana Whitfield'");
  xdotool("key Return");
  ASSERT_TRUE(wait_for(by_test_id("field-approver"), false));
  ASSERT_TRUE(wait_until("document.querySelectorAll('.stamp-overlay').length === 1"));

  // Where the click was, in points: x = px / zoom − width / 2, y = height − py / zoom.
  const double px = click_x - page.x, py = click_y - page.y;
  const double x = px / 1.5 - 210.0 / 2, y = 792 - py / 1.5;
  const Rect overlay = query(".stamp-overlay");
  EXPECT_NEAR(overlay.x - page.x, x * 1.5, 0.01);
  EXPECT_NEAR(overlay.y - page.y, (792 - y - 88) * 1.5, 0.01);
  EXPECT_NEAR(overlay.width, 210 * 1.5, 0.01);

  // Save through the scripted dialog.
  app().answer_dialogs({saved.string()});
  ASSERT_TRUE(app().eval("return document.querySelector('[data-testid=\"save-as\"]').disabled") == false);
  click(o, by_test_id("save-as"));
  ASSERT_TRUE(wait_for_file(saved));
  ASSERT_TRUE(wait_until("!document.querySelector('[data-testid=\"save-as\"]').disabled"));
  const auto calls = app().dialog_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().at("kind"), "save_file");

  // The stamp annotation, read back with qpdf.
  QPDF pdf;
  pdf.processFile(saved.string().c_str());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  QPDFObjectHandle annots = pages[0].getObjectHandle().getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  ASSERT_EQ(annots.getArrayNItems(), 1);
  QPDFObjectHandle annot = annots.getArrayItem(0);
  EXPECT_EQ(annot.getKey("/Subtype").getName(), "/Stamp");
  const std::vector<double> rect = numbers(annot.getKey("/Rect"));
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_NEAR(rect[0], x, 0.01);
  EXPECT_NEAR(rect[1], y, 0.01);
  EXPECT_NEAR(rect[2], x + 210, 0.01);
  EXPECT_NEAR(rect[3], y + 88, 0.01);
  EXPECT_FALSE(pages[1].getObjectHandle().getKey("/Annots").isArray());

  // The values typed were remembered.
  EXPECT_EQ(app().invoke("get_field_values").value("approver", ""), "Dana Whitfield");

  // The window at the end, kept as an artefact.
  app().eval("document.activeElement?.blur(); return null");
  std::this_thread::sleep_for(300ms);
  const auto shot = e2e::artefact_path("ui_placement.png");
  std::string out;
  EXPECT_EQ(e2e::run("import -display " + e2e::shared_display().name() + " -window root " +
                         e2e::quote(shot),
                     &out),
            0)
      << out;
}

}  // namespace

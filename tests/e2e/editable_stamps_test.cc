// Stamps the app wrote stay editable and are saved once, in the running app with the real
// pointer and keyboard: a signed document keeps its signature when stamped (pdfsig), a file
// saved over itself twice holds each stamp once (qpdf), and a reopened file shows its stamps as
// placed ones that can be moved and deleted, with exactly that in the saved file (qpdf) and on
// its page (PDFium, through the app's own renderer).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/harness.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

e2e::App& app() { return e2e::shared_app(); }

bool wait_overlays(int n) {
  return wait_until("document.querySelectorAll('.stamp-overlay').length === " + std::to_string(n));
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ino_t inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Waits until `path` is a new file (a save replaces it by rename, so its inode changes).
bool wait_replaced(const fs::path& path, ino_t before) {
  for (int i = 0; i < 200; i++) {
    if (inode(path) != 0 && inode(path) != before) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

Json open_in_app(const fs::path& path) {
  const Json info = app().eval("return await window.__tutorial_open_file(" + js_string(path.string()) + ")");
  EXPECT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth > 0"));
  return info;
}

// Arms a template with a real click on its card (a first click that only focused the window
// is repeated).
void arm(const Offset& o, const std::string& card) {
  ASSERT_TRUE(wait_for(by_test_id(card)));
  const std::string armed = "!!document.querySelector(" + js_string(by_test_id(card) + ".armed") + ")";
  for (int attempt = 0; attempt < 3; attempt++) {
    click(o, by_test_id(card));
    if (wait_until(armed)) return;
  }
  FAIL() << "clicking " << card << " did not arm it";
}

// Places "Void" (no fields) with a click at (dx, dy) inside the page shown.
void place_void(const Offset& o, double dx, double dy, int expected) {
  arm(o, "stamp-void");
  const Rect page = query(by_test_id("page-container"));
  click_at(o, page.x + dx, page.y + dy);
  ASSERT_TRUE(wait_overlays(expected));
}

// Save As with the real pointer, the dialog answered with `target`; returns once it is written.
void save_as(const Offset& o, const fs::path& target) {
  const ino_t before = inode(target);
  app().answer_dialogs({target.string()});
  ASSERT_TRUE(wait_until("!document.querySelector('[data-testid=\"save-as\"]').disabled"));
  click(o, by_test_id("save-as"));
  ASSERT_TRUE(wait_replaced(target, before)) << "nothing was written to " << target;
  ASSERT_TRUE(wait_until("!document.title.startsWith('*')"));
}

// A stamp annotation of a saved page: its object and its /Rect.
struct Annot {
  QPDFObjGen og;
  double x0, y0, x1, y1;
};
std::vector<Annot> stamp_annotations(const fs::path& pdf, int page = 0) {
  QPDF doc;
  doc.processFile(pdf.string().c_str());
  std::vector<Annot> out;
  auto pages = QPDFPageDocumentHelper(doc).getAllPages();
  auto annots = pages.at(static_cast<size_t>(page)).getObjectHandle().getKey("/Annots");
  if (!annots.isArray()) return out;
  for (auto& a : annots.getArrayAsVector()) {
    if (!a.isDictionary() || !a.getKey("/Subtype").isName() || a.getKey("/Subtype").getName() != "/Stamp") continue;
    auto r = a.getKey("/Rect");
    out.push_back({a.getObjGen(), r.getArrayItem(0).getNumericValue(), r.getArrayItem(1).getNumericValue(),
                   r.getArrayItem(2).getNumericValue(), r.getArrayItem(3).getNumericValue()});
  }
  return out;
}

// Page 1 of `pdf` drawn by PDFium (the app's own `render` command), one pixel per point.
fixtures::Raster pdfium_page(const fs::path& pdf) {
  const fs::path png = app().work_dir() / "pdfium-page.png";
  const fs::path ppm = app().work_dir() / "pdfium-page.ppm";
  std::string out;
  EXPECT_EQ(e2e::run(e2e::quote(e2e::app_executable()) + " render " + e2e::quote(pdf) + " --page 1 -o " +
                         e2e::quote(png) + " && convert " + e2e::quote(png) + " -flatten " + e2e::quote(ppm),
                     &out),
            0)
      << out;
  return fixtures::read_pnm(ppm);
}

// Ink of a PDF-space box (points, origin lower left) on a 792-point-high page image.
long ink(const fixtures::Raster& page, const Annot& a, double inset = 6) {
  return page.ink(static_cast<int>(a.x0 + inset), static_cast<int>(page.height - a.y1 + inset),
                  static_cast<int>(a.x1 - inset), static_cast<int>(page.height - a.y0 - inset));
}

// Pixels that are not near white, in an image of the page shown (`src`; empty: the window's own
// page image), under the placed stamps' overlays.
long dark_under_overlays(const std::string& src) {
  return app()
      .eval("const img = document.querySelector('.page-image');"
            "const pic = new Image(); pic.src = " + js_string(src) + " || img.src; await pic.decode();"
            "const c = document.createElement('canvas'); c.width = pic.naturalWidth; c.height = pic.naturalHeight;"
            "const g = c.getContext('2d'); g.drawImage(pic, 0, 0);"
            "const r0 = img.getBoundingClientRect(), k = pic.naturalWidth / r0.width;"
            "let dark = 0;"
            "for (const el of document.querySelectorAll('.stamp-overlay')) {"
            "  const r = el.getBoundingClientRect();"
            "  const d = g.getImageData((r.x - r0.x) * k, (r.y - r0.y) * k, r.width * k, r.height * k).data;"
            "  for (let i = 0; i < d.length; i += 4) if (d[i] < 200 || d[i + 1] < 200 || d[i + 2] < 200) dark++;"
            "}"
            "return dark")
      .get<long>();
}

// A key made by openssl in an NSS store that pdfsig signs with.
class Signer {
 public:
  Signer() {
    std::string out;
    EXPECT_EQ(e2e::run("cd " + e2e::quote(dir_.path()) +
                           " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem"
                           " -days 30 -subj '/CN=Vellumark Test Signer'"
                           " && openssl pkcs12 -export -inkey key.pem -in cert.pem -out id.p12"
                           " -passout pass:test -name signer"
                           " && mkdir nss && certutil -N -d sql:nss --empty-password"
                           " && pk12util -i id.p12 -d sql:nss -W test",
                       &out),
              0)
        << out;
  }
  void sign(const fs::path& in, const fs::path& out) {
    std::string text;
    EXPECT_EQ(e2e::run("pdfsig -nssdir " + e2e::quote(nss()) + " -add-signature -nick signer"
                       " -new-signature-field-name Approval " + e2e::quote(in) + " " + e2e::quote(out), &text),
              0)
        << text;
  }
  std::string report(const fs::path& pdf) {
    std::string text;
    e2e::run("pdfsig -nssdir " + e2e::quote(nss()) + " -nocert " + e2e::quote(pdf), &text);
    return text;
  }

 private:
  std::string nss() const { return "sql:" + (dir_.path() / "nss").string(); }
  fixtures::TempDir dir_;
};

TEST(EditableStamps, ASignedDocumentIsStampedWithItsSignatureKept) {
  Signer signer;
  const fs::path plain = app().work_dir() / "invoice-unsigned.pdf";
  const fs::path signed_pdf = app().work_dir() / "invoice.pdf";
  fixtures::write_blank_pdf(plain, 1);
  signer.sign(plain, signed_pdf);
  ASSERT_EQ(count(signer.report(signed_pdf), "Signature is Valid"), 1u) << signer.report(signed_pdf);

  // Opened with no warning: a Save As keeps the signature, and the badge says so.
  const Json info = open_in_app(signed_pdf);
  ASSERT_EQ(info.at("has_digital_signatures"), true) << info.dump();
  ASSERT_TRUE(wait_for(by_test_id("signed-badge")));
  EXPECT_EQ(app().eval("return !!document.querySelector('[data-testid=\"signature-warning\"]')"), false);
  const std::string badge =
      app().eval("return document.querySelector('[data-testid=\"signed-badge\"]').dataset.tip").get<std::string>();
  EXPECT_NE(badge.find("so the signatures stay valid"), std::string::npos) << badge;

  const Offset o = measure_offset();
  place_void(o, 200, 200, 1);
  const fs::path out = app().work_dir() / "invoice-received.pdf";
  save_as(o, out);
  EXPECT_EQ(app().eval("return !!document.querySelector('[data-testid=\"signature-warning\"]')"), false);
  ASSERT_EQ(stamp_annotations(out).size(), 1u);
  const std::string report = signer.report(out);
  EXPECT_EQ(count(report, "Signature is Valid"), 1u) << report;
  EXPECT_EQ(count(report, "Signature #"), 1u) << report;
  EXPECT_EQ(read_file(out).substr(0, read_file(signed_pdf).size()), read_file(signed_pdf));

  // Flatten & Save would break it: the interface says so first, and Cancel writes nothing.
  const auto asked = app().dialog_calls().size();
  click(o, by_test_id("flatten-save"));
  ASSERT_TRUE(wait_for(by_test_id("signature-warning")));
  const std::string warning =
      app().eval("return document.querySelector('[data-testid=\"signature-warning\"]').textContent").get<std::string>();
  EXPECT_NE(warning.find("will no longer be valid"), std::string::npos) << warning;
  click(o, by_test_id("signature-warning") + " .dialog-actions .btn:not(.btn-primary)");
  ASSERT_TRUE(wait_for(by_test_id("signature-warning"), false));
  EXPECT_EQ(app().dialog_calls().size(), asked);
}

TEST(EditableStamps, SavingOverItselfTwiceWritesEachStampOnce) {
  const fs::path doc = app().work_dir() / "twice.pdf";
  fixtures::write_blank_pdf(doc, 2);
  open_in_app(doc);
  ASSERT_TRUE(wait_overlays(0));
  const Offset o = measure_offset();
  place_void(o, 150, 150, 1);
  place_void(o, 350, 450, 2);

  save_as(o, doc);
  ASSERT_EQ(stamp_annotations(doc).size(), 2u);
  const std::string once = read_file(doc);

  // Again over itself: the file is replaced (the save happened) by the same bytes.
  save_as(o, doc);
  EXPECT_EQ(read_file(doc), once);
  EXPECT_EQ(stamp_annotations(doc).size(), 2u);
  EXPECT_TRUE(wait_overlays(2));
}

TEST(EditableStamps, AReopenedFileShowsItsStampsToMoveAndDelete) {
  const fs::path doc = app().work_dir() / "edit.pdf";
  fixtures::write_blank_pdf(doc, 2);
  open_in_app(doc);
  ASSERT_TRUE(wait_overlays(0));
  Offset o = measure_offset();
  place_void(o, 120, 120, 1);
  place_void(o, 120, 420, 2);
  save_as(o, doc);
  const auto before = stamp_annotations(doc);
  ASSERT_EQ(before.size(), 2u);

  // Another document, then this one again: its two stamps come back as placed stamps, and the
  // page image under them is blank (PDFium leaves them to the overlays).
  const fs::path other = app().work_dir() / "other.pdf";
  fixtures::write_blank_pdf(other, 1);
  open_in_app(other);
  ASSERT_TRUE(wait_overlays(0));
  open_in_app(doc);
  ASSERT_TRUE(wait_overlays(2));
  EXPECT_TRUE(wait_until("document.title === 'edit.pdf – Vellumark'"));
  // The page drawn with them, as any other reader shows it, has ink under the overlays; drawn
  // as the window asks for it (leaving our stamps out) it has none, nor has the window's image.
  const double scale = app().eval(
      "return Number(document.querySelector('[data-testid=\"zoom-slider\"]').value) * (window.devicePixelRatio || 1)").get<double>();
  const auto page_image = [&](bool hide) {
    const Json r = app().invoke("get_page", {{"path", doc.string()}, {"pageIndex", 0}, {"scale", scale}, {"hideOwnStamps", hide}});
    EXPECT_TRUE(r.is_string()) << r.dump().substr(0, 200);
    return "data:image/png;base64," + (r.is_string() ? r.get<std::string>() : std::string());
  };
  EXPECT_GT(dark_under_overlays(page_image(false)), 500);
  EXPECT_EQ(dark_under_overlays(page_image(true)), 0);
  EXPECT_EQ(dark_under_overlays(""), 0) << "our stamps were drawn into the page image as well";

  // The stamp nearer the top of the page moves 150 px right and 60 px down; the other goes.
  o = measure_offset();
  const std::string top_first =
      "[...document.querySelectorAll('.stamp-overlay')].sort((a, b) => a.getBoundingClientRect().y - "
      "b.getBoundingClientRect().y)";
  const Json boxes = app().eval("return " + top_first +
                                ".map(el => { const r = el.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })");
  const double mx = boxes[0][0].get<double>() + boxes[0][2].get<double>() / 2;
  const double my = boxes[0][1].get<double>() + boxes[0][3].get<double>() / 2;
  xdotool("mousemove " + screen_point(o, mx, my));
  xdotool("mousedown 1");
  for (int k = 1; k <= 6; k++) {
    xdotool("mousemove " + screen_point(o, mx + 150.0 * k / 6, my + 60.0 * k / 6));
    std::this_thread::sleep_for(40ms);
  }
  xdotool("mouseup 1");
  ASSERT_TRUE(wait_until("Math.abs(" + top_first + "[0].getBoundingClientRect().x - " +
                         std::to_string(boxes[0][0].get<double>() + 150) + ") < 2"));
  EXPECT_TRUE(wait_until("document.title.startsWith('*')"));
  click_at(o, boxes[1][0].get<double>() + 20, boxes[1][1].get<double>() + boxes[1][3].get<double>() / 2);
  ASSERT_TRUE(wait_for(".stamp-overlay.selected"));
  xdotool("key Delete");
  ASSERT_TRUE(wait_overlays(1));
  const Json moved = app().eval(
      "const page = document.querySelector('[data-testid=\"page-container\"]').getBoundingClientRect();"
      "const r = document.querySelector('.stamp-overlay').getBoundingClientRect();"
      "const zoom = page.width / 612;"
      "return [(r.x - page.x) / zoom, 792 - (r.bottom - page.y) / zoom]");
  // Read before saving: the saved file then becomes the open document and its page is drawn anew.
  const double page_width = query(by_test_id("page-container")).width;

  save_as(o, doc);
  // In the file: one stamp, the moved one's own object with its new place; the other is gone.
  const auto after = stamp_annotations(doc);
  ASSERT_EQ(after.size(), 1u);
  const Annot& was_top = before[0].y1 > before[1].y1 ? before[0] : before[1];
  const Annot& was_bottom = before[0].y1 > before[1].y1 ? before[1] : before[0];
  EXPECT_EQ(after[0].og, was_top.og);
  EXPECT_NEAR(after[0].x0, moved[0].get<double>(), 1.0);
  EXPECT_NEAR(after[0].y0, moved[1].get<double>(), 1.0);
  EXPECT_NEAR(after[0].x0 - was_top.x0, 150 * 612.0 / page_width, 2.0);

  // On the page, as PDFium draws the saved file: ink where it is now, none where both were.
  const auto page = pdfium_page(doc);
  EXPECT_GT(ink(page, after[0]), 200);
  EXPECT_EQ(ink(page, Annot{{}, was_top.x0, was_top.y0, after[0].x0 - 2, was_top.y1}), 0);
  EXPECT_EQ(ink(page, was_bottom), 0);
  EXPECT_TRUE(wait_overlays(1));
}

}  // namespace

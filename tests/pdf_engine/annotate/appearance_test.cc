// Appearance forms drawn from stamp elements: the exact content stream of each element kind,
// the resources, and the objects created.
#include <gtest/gtest.h>

#include <zlib.h>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/appearance.h"
#include "pdf_engine/annotate/fallback_appearance.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdf_engine::annotate {
namespace {

using model::SaveStamp;
using model::StampElement;

// The height of 80 is what element positions are flipped against: elements count y down from the
// top and the stream counts up, so y 10 becomes 70. The name and the amount field feed the
// placeholder cases.
SaveStamp stamp_200x80() {
  SaveStamp s;
  s.template_id = "paid";
  s.template_name = "Paid";
  s.width = 200;
  s.height = 80;
  s.fields = {{"amount", "42"}};
  return s;
}

// The form handle belongs to the document, so both travel together and doc has to outlive any use
// of form. Holding the QPDF by pointer lets a Built be returned without moving the document
// itself.
struct Built {
  std::unique_ptr<QPDF> doc;
  QPDFObjectHandle form;
  std::string content;
  Notices notices;
  QPDFObjectHandle resources() { return form.getDict().getKey("/Resources"); }
};

// Each call starts from an empty document, so resource names and object ids begin afresh and one
// case cannot shift the numbers of another.
Built build(const SaveStamp& stamp, const std::vector<StampElement>& elements) {
  Built b{std::make_unique<QPDF>(), {}, {}, {}};
  b.doc->emptyPDF();
  b.form = b.doc->getObject(build_element_appearance_stream(stamp, elements, *b.doc, &b.notices));
  // Raw data is the stored stream before any filter is undone. It can be compared as text only
  // because the form is written without a /Filter, which FormDictionaryAndResources checks.
  auto data = b.form.getRawStreamData();
  b.content.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  return b;
}

std::string data_url(const std::string& mime, const std::string& bytes) {
  return "data:" + mime + ";base64," + util::base64_encode(bytes);
}

// A 2 × 1 PNG: an opaque red pixel and a fully transparent one.
std::string two_pixel_png() {
  // Four bytes per pixel, alpha last: the second pixel is blue under alpha 0, so a test can tell
  // whether hidden colour survives. The length is passed because the bytes hold zeros, which would
  // otherwise end the string.
  util::Pixels p{2, 1, 4, std::string("\xff\x00\x00\xff\x00\x00\xff\x00", 8)};
  return util::encode_png(p);
}

// A PNG whose header claims width × height pixels (the data behind it is not there).
std::string png_header(uint32_t width, uint32_t height) {
  // PNG stores its integers with the high byte first, so the bytes are split by hand and do not
  // depend on the machine's byte order.
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  // A chunk's checksum covers its type and data but not its length, which is why the type name is
  // already part of ihdr and the length is only added when the file is joined.
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), ihdr.size());
  std::string idat = "IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
  const uint32_t crc2 = crc32(0, reinterpret_cast<const Bytef*>(idat.data()), idat.size());
  // The lengths count chunk data without the type: 13 is two 4-byte sizes plus the 5 bytes after
  // them, 8 is the IDAT data, and IEND has none.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc) + be32(8) + idat +
         be32(crc2) + be32(0) + "IEND" + std::string("\xae\x42\x60\x82", 4);
}

// Streams are compared byte for byte, so operator order, decimals and line breaks all count. The
// outer q/Q pair encloses the stamp and the inner one a single element, which keeps its colours
// and turn from leaking. Rect {10, 20, 30, 40} has its bottom edge at 80 - 20 - 40 = 20, hence "10
// 20 30 40 re". A radius of 50 on a 20 × 10 box is cut to 5.
TEST(ElementAppearance, GoldenContentPerElementKind) {
  using model::Ellipse;
  using model::Line;
  using model::Path;
  using model::Rect;
  using model::Text;
  // An empty optional stands for a property the stamp leaves unset, so these rows also fix the
  // defaults: width 1 for a stroke, size 12 for text, and black for a line without a stroke
  // colour.
  struct Case {
    const char* name;
    StampElement element;
    const char* content;
  } cases[] = {
      {"rounded rect, transparent fill",
       Rect{0, 0, 200, 80, "transparent", "#2f7eda", 2, 4, {}, {}},
       "q\nq\n0.184 0.494 0.855 RG\n2.0000 w\n"
       "4.0000 80.0000 m\n196.0000 80.0000 l\n"
       "198.2091 80.0000 200.0000 78.2091 200.0000 76.0000 c\n200.0000 4.0000 l\n"
       "200.0000 1.7909 198.2091 0.0000 196.0000 0.0000 c\n4.0000 0.0000 l\n"
       "1.7909 0.0000 0.0000 1.7909 0.0000 4.0000 c\n0.0000 76.0000 l\n"
       "0.0000 78.2091 1.7909 80.0000 4.0000 80.0000 c\nh\nS\nQ\nQ\n"},
      {"rect without radius", Rect{10, 20, 30, 40, "#ff0000", {}, {}, 0.0, {}, {}},
       "q\nq\n1.000 0.000 0.000 rg\n10.0000 20.0000 30.0000 40.0000 re\nf\nQ\nQ\n"},
      {"rect radius capped at half the shorter side",
       Rect{0, 0, 20, 10, {}, "#000000", {}, 50, {}, {}},
       "q\nq\n0.000 0.000 0.000 RG\n1.0000 w\n5.0000 80.0000 m\n15.0000 80.0000 l\n"
       "17.7614 80.0000 20.0000 77.7614 20.0000 75.0000 c\n20.0000 75.0000 l\n"
       "20.0000 72.2386 17.7614 70.0000 15.0000 70.0000 c\n5.0000 70.0000 l\n"
       "2.2386 70.0000 0.0000 72.2386 0.0000 75.0000 c\n0.0000 75.0000 l\n"
       "0.0000 77.7614 2.2386 80.0000 5.0000 80.0000 c\nh\nS\nQ\nQ\n"},
      {"rect without paint ends its path with n", Rect{1, 2, 3, 4, "none", {}, {}, {}, {}, {}},
       "q\nq\n1.0000 74.0000 3.0000 4.0000 re\nn\nQ\nQ\n"},
      {"rect turned about its top-left corner", Rect{10, 20, 30, 40, {}, {}, {}, {}, {}, 90},
       "q\nq\n1 0 0 1 10.0000 60.0000 cm\n0.000000 -1.000000 1.000000 0.000000 0 0 cm\n"
       "1 0 0 1 -10.0000 -60.0000 cm\n10.0000 20.0000 30.0000 40.0000 re\nn\nQ\nQ\n"},
      {"ellipse", Ellipse{100, 40, 50, 20, "#ffffff", "#000000", 3, {}, 45},
       "q\nq\n1 0 0 1 100.0000 40.0000 cm\n0.707107 -0.707107 0.707107 0.707107 0 0 cm\n"
       "1 0 0 1 -100.0000 -40.0000 cm\n"
       "1.000 1.000 1.000 rg\n0.000 0.000 0.000 RG\n3.0000 w\n150.0000 40.0000 m\n"
       "150.0000 51.0457 127.6142 60.0000 100.0000 60.0000 c\n"
       "72.3858 60.0000 50.0000 51.0457 50.0000 40.0000 c\n"
       "50.0000 28.9543 72.3858 20.0000 100.0000 20.0000 c\n"
       "127.6142 20.0000 150.0000 28.9543 150.0000 40.0000 c\nB\nQ\nQ\n"},
      {"line without stroke is black", Line{10, 10, 190, 10, {}, {}, {}, {}},
       "q\nq\n1.0000 w\n10.0000 70.0000 m\n190.0000 70.0000 l\nS\nQ\nQ\n"},
      {"line with colour, width and a turn about the box corner",
       Line{0, 0, 10, 0, "#0000ff", 2.5, {}, 90},
       "q\nq\n1 0 0 1 0.0000 80.0000 cm\n0.000000 -1.000000 1.000000 0.000000 0 0 cm\n"
       "1 0 0 1 -0.0000 -80.0000 cm\n0.000 0.000 1.000 RG\n2.5000 w\n0.0000 80.0000 m\n"
       "10.0000 80.0000 l\nS\nQ\nQ\n"},
      {"line with stroke none is not drawn", Line{0, 0, 10, 0, "none", {}, {}, {}},
       "q\nq\nQ\nQ\n"},
      {"line with empty stroke is black", Line{0, 0, 10, 0, "", {}, {}, {}},
       "q\nq\n1.0000 w\n0.0000 80.0000 m\n10.0000 80.0000 l\nS\nQ\nQ\n"},
      {"path", Path{"M 10 20 L 30 40 Z", "#00ff00", "#ff0000", {}, {}, {}},
       "q\nq\n0.000 1.000 0.000 rg\n1.000 0.000 0.000 RG\n1.0000 w\n"
       "10.0000 60.0000 m\n30.0000 40.0000 l\nh\nB\nQ\nQ\n"},
      {"path without usable data paints nothing", Path{"h 5 v 5", "#00ff00", {}, {}, {}, {}},
       "q\nq\nQ\nQ\n"},
      {"centred text with placeholders, a family outside the table is Helvetica",
       Text{100, 40, "{{name}}: {{amount}}", 22, "Arial", {}, "center", {}, {}},
       "q\nq\nBT\n/F1 22.0 Tf\n59.6410 24.1600 Td\n(Paid: 42) Tj\nET\nQ\nQ\n"},
      {"right-aligned coloured text, turned", Text{150, 10, "A(b)", {}, "Courier", "#ff0000",
                                                    "right", {}, 30},
       "q\nq\n1 0 0 1 150.0000 70.0000 cm\n0.866025 -0.500000 0.500000 0.866025 0 0 cm\n"
       "1 0 0 1 -150.0000 -70.0000 cm\n1.000 0.000 0.000 rg\nBT\n/F3 12.0 Tf\n"
       "121.2000 61.3600 Td\n(A\\(b\\)) Tj\nET\nQ\nQ\n"},
      {"text in WinAnsi, bad colour leaves it black",
       Text{0, 0, "Jos\xc3\xa9 \xe2\x80\x93 \xe2\x82\xac", 10, "Times-Roman", "red", "left", {}, {}},
       "q\nq\nBT\n/F5 10.0 Tf\n0.0000 72.8000 Td\n(Jos\xe9 \x96 \x80) Tj\nET\nQ\nQ\n"},
  };
  // The text positions follow from the font widths. "Paid: 42" is 3669 units wide in Helvetica, at
  // size 22 that is 80.718, and centring on x 100 starts it at 100 - 40.359 = 59.641. The baseline
  // lies 0.72 of the size below the element's y: 80 - 40 - 15.84 = 24.16. Right-aligned Courier
  // starts a full width earlier: 150 - 4 × 7.2 = 121.2.
  for (const auto& c : cases) {
    Built b = build(stamp_200x80(), {c.element});
    EXPECT_EQ(b.content, c.content) << c.name;
  }
}

// The rectangle has neither paint nor opacity nor text, so whatever the resources hold here is
// what a form gets without any element asking for it.
TEST(ElementAppearance, FormDictionaryAndResources) {
  Built b = build(stamp_200x80(), {model::Rect{0, 0, 10, 10, {}, {}, {}, {}, {}, {}}});
  auto dict = b.form.getDict();
  EXPECT_EQ(dict.getKey("/Type").getName(), "/XObject");
  EXPECT_EQ(dict.getKey("/Subtype").getName(), "/Form");
  // Comparing the written text also fixes the number format: whole sizes appear as 200, not
  // 200.0000 as in the content stream.
  EXPECT_EQ(dict.getKey("/BBox").unparse(), "[ 0 0 200 80 ]");
  EXPECT_FALSE(dict.hasKey("/Matrix"));
  EXPECT_FALSE(dict.hasKey("/Filter"));
  // No text: F1 Helvetica is there anyway; nothing else.
  auto res = b.resources();
  // Comparing the whole key set shows that unused categories are absent altogether, not present as
  // empty dictionaries.
  EXPECT_EQ(res.getKeys(), (std::set<std::string>{"/Font"}));
  auto f1 = res.getKey("/Font").getKey("/F1");
  // The font has to be an object of its own; the creation-order checks of the next test read its
  // object id.
  ASSERT_TRUE(f1.isIndirect());
  EXPECT_EQ(f1.getKey("/BaseFont").getName(), "/Helvetica");
  EXPECT_EQ(f1.getKey("/Subtype").getName(), "/Type1");
  EXPECT_EQ(f1.getKey("/Encoding").getName(), "/WinAnsiEncoding");
}

// Fonts are shared by resource name, while graphics states are not shared: each element with an
// opacity gets its own.
TEST(ElementAppearance, FontsAreMadeOncePerResourceNameAndStatesPerElement) {
  using model::Text;
  // The second opacity is 1.0, which changes nothing on the page but is still a given value, so it
  // gets a state. Elements with no opacity, as in the golden cases, write no gs operator.
  Built b = build(stamp_200x80(), {Text{0, 0, "a", {}, "Times-Bold", {}, {}, 0.5, {}},
                                         Text{0, 20, "b", {}, "Times-Bold", {}, {}, 1.0, {}}});
  auto fonts = b.resources().getKey("/Font");
  EXPECT_EQ(fonts.getKeys(), (std::set<std::string>{"/F1", "/F6"}));
  EXPECT_EQ(fonts.getKey("/F6").getKey("/BaseFont").getName(), "/Times-Bold");
  auto states = b.resources().getKey("/ExtGState");
  EXPECT_EQ(states.getKeys(), (std::set<std::string>{"/GS1", "/GS2"}));
  // /ca is the alpha for fills and /CA the one for strokes. Text is filled, but a shape may use
  // both.
  EXPECT_EQ(states.getKey("/GS1").getKey("/ca").getNumericValue(), 0.5);
  EXPECT_EQ(states.getKey("/GS2").getKey("/CA").getNumericValue(), 1.0);
  // The state is selected after the element's q, so its opacity ends at the matching Q and does
  // not reach the next element.
  EXPECT_NE(b.content.find("q\n/GS1 gs\nBT\n/F6 12.0 Tf\n"), std::string::npos) << b.content;
  EXPECT_NE(b.content.find("q\n/GS2 gs\nBT\n"), std::string::npos) << b.content;
  // Creation order: GS1, F6, GS2, F1, then the form.
  const int gs1 = states.getKey("/GS1").getObjectID(), f6 = fonts.getKey("/F6").getObjectID(),
            gs2 = states.getKey("/GS2").getObjectID(), f1 = fonts.getKey("/F1").getObjectID();
  // qpdf hands out rising object numbers, so comparing ids shows the order of creation. Helvetica
  // comes after both states because no element used it: it is added once the elements are done.
  // The form is last, since its dictionary refers to the others.
  EXPECT_LT(gs1, f6);
  EXPECT_LT(f6, gs2);
  EXPECT_LT(gs2, f1);
  EXPECT_LT(f1, b.form.getObjectID());
}

// Covers exact standard names as well as a free-form family, whose bold and italic words choose
// among the Helvetica variants.
TEST(ElementAppearance, ItalicNamesAreSetInTheItalicStandardFonts) {
  using model::Text;
  Built b = build(stamp_200x80(), {Text{0, 0, "a", {}, "Times-BoldItalic", {}, {}, {}, {}},
                                   Text{0, 20, "b", {}, "Courier-Oblique", {}, {}, {}, {}},
                                   Text{0, 40, "c", {}, "Arial Bold Italic", {}, {}, {}, {}}});
  auto fonts = b.resources().getKey("/Font");
  // The set sorts its names as text, which puts /F10 and /F11 before /F8.
  EXPECT_EQ(fonts.getKeys(), (std::set<std::string>{"/F1", "/F10", "/F11", "/F8"}));  // F1 always
  EXPECT_EQ(fonts.getKey("/F10").getKey("/BaseFont").getName(), "/Times-BoldItalic");
  EXPECT_EQ(fonts.getKey("/F11").getKey("/BaseFont").getName(), "/Courier-Oblique");
  EXPECT_EQ(fonts.getKey("/F8").getKey("/BaseFont").getName(), "/Helvetica-BoldOblique");
  EXPECT_NE(b.content.find("/F10 12.0 Tf"), std::string::npos) << b.content;
}

// A stamp's own rotation is written into the content stream, around all its elements, and the
// bounding box grows so that the turned corners are not clipped.
TEST(ElementAppearance, StampRotationTurnsAboutTheCentreAndWidensTheBBox) {
  SaveStamp s = stamp_200x80();
  s.rotation = 30;
  // The line has no rotation of its own, so the only turn in the stream is the stamp's.
  Built b = build(s, {model::Line{0, 0, 10, 0, {}, {}, {}, {}}});
  // The turn stands between the outer q and the first element's q, so it holds for every element.
  // Its centre is half of 200 × 80, which is (100, 40).
  EXPECT_TRUE(b.content.starts_with(
      "q\n1 0 0 1 100.0000 40.0000 cm\n0.866025 -0.500000 0.500000 0.866025 0 0 cm\n"
      "1 0 0 1 -100.0000 -40.0000 cm\nq\n"))
      << b.content;
  auto bbox = b.form.getDict().getKey("/BBox");
  // The bounds of a turned box are w·cos + h·sin by w·sin + h·cos: 173.205 + 40 = 213.205 wide and
  // 100 + 69.282 = 169.282 high. Kept on the same centre, the box runs from about (-6.603,
  // -44.641) to (206.603, 124.641).
  const double bw = 200 * 0.8660254037844387 + 80 * 0.5, bh = 200 * 0.5 + 80 * 0.8660254037844387;
  EXPECT_NEAR(bbox.getArrayItem(0).getNumericValue(), (200 - bw) / 2, 1e-4);
  EXPECT_NEAR(bbox.getArrayItem(1).getNumericValue(), (80 - bh) / 2, 1e-4);
  EXPECT_NEAR(bbox.getArrayItem(2).getNumericValue(), (200 + bw) / 2, 1e-4);
  EXPECT_NEAR(bbox.getArrayItem(3).getNumericValue(), (80 + bh) / 2, 1e-4);
}

// The two kinds of transparency stay apart: the alpha of the pixels becomes the image's soft mask,
// and the element's opacity becomes a graphics state.
TEST(ElementAppearance, ImagesKeepTheirAlphaAsASoftMask) {
  const std::string png = two_pixel_png();
  Built b = build(stamp_200x80(),
                        {model::Image{10, 20, 50, 30, data_url("image/png", png), 0.5, {}}});
  // An image is drawn in the unit square, so the matrix scales it to 50 × 30 and moves its lower
  // left corner to x 10 and y 80 - 20 - 30 = 30.
  EXPECT_EQ(b.content,
            "q\nq\n/GS1 gs\n50.0000 0 0 30.0000 10.0000 30.0000 cm\n/Im1 Do\nQ\nQ\n");
  auto image = b.resources().getKey("/XObject").getKey("/Im1");
  ASSERT_TRUE(image.isStream());
  auto d = image.getDict();
  EXPECT_EQ(d.getKey("/Subtype").getName(), "/Image");
  EXPECT_EQ(d.getKey("/Width").getIntValue(), 2);
  EXPECT_EQ(d.getKey("/Height").getIntValue(), 1);
  EXPECT_EQ(d.getKey("/ColorSpace").getName(), "/DeviceRGB");
  EXPECT_EQ(d.getKey("/BitsPerComponent").getIntValue(), 8);
  auto pixels = image.getRawStreamData();
  // Three bytes per pixel are left once alpha is split off. The transparent pixel keeps its blue,
  // so colour is not multiplied by alpha.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels->getBuffer()), pixels->getSize()),
            std::string("\xff\x00\x00\x00\x00\xff", 6));
  auto mask = d.getKey("/SMask");
  ASSERT_TRUE(mask.isStream());
  EXPECT_EQ(mask.getDict().getKey("/ColorSpace").getName(), "/DeviceGray");
  EXPECT_EQ(mask.getDict().getKey("/BitsPerComponent").getIntValue(), 8);
  auto alpha = mask.getRawStreamData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(alpha->getBuffer()), alpha->getSize()),
            std::string("\xff\x00", 2));
  // The image is made before its graphics state.
  auto gs = b.resources().getKey("/ExtGState").getKey("/GS1");
  // The order matters for images that fail: with the state made only after the image, a failure
  // leaves no unused state behind. The next test counts objects to hold this.
  EXPECT_LT(image.getObjectID(), gs.getObjectID());
}

// An image that cannot be used must leave no trace in the document, only a notice that gives the
// reason.
TEST(ElementAppearance, UnusableImagesAreLeftOutWhole) {
  const std::string png = two_pixel_png();
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
  const std::string huge = png_header(10000, 5001);  // 50,010,000 pixels
  struct Case {
    const char* name;
    std::string src;
    // Only a part of the notice text is matched, so the wording around the reason may change.
    const char* reason;  // the notice says why
  } cases[] = {
      {"no comma", "data:image/png;base64" + util::base64_encode(png), "not a data URL"},
      {"bad base64", "data:image/png;base64,@@@@", "not valid Base64"},
      {"base64 with whitespace", "data:image/png;base64, " + util::base64_encode(png),
       "not valid Base64"},
      {"GIF", data_url("image/gif", gif), "neither a PNG nor a JPEG"},
      {"damaged PNG", data_url("image/png", png.substr(0, png.size() / 2)), "cannot be decoded"},
      {"over 50 megapixels", data_url("image/png", huge), "cannot be decoded"},
  };
  // A stamp without elements still creates its form and the Helvetica font, so the count to
  // compare with comes from such a build and not from an empty document.
  const size_t objects_without_image = build(stamp_200x80(), {}).doc->getAllObjects().size();
  for (const auto& c : cases) {
    // The opacity is set on purpose here: a graphics state would show up if one were made before
    // the image is known to be usable.
    Built b = build(stamp_200x80(), {model::Image{0, 0, 10, 10, c.src, 0.5, {}}});
    // Not even the element's own q/Q pair is written, unlike a line with stroke "none", which
    // leaves an empty pair.
    EXPECT_EQ(b.content, "q\nQ\n") << c.name;
    EXPECT_FALSE(b.resources().hasKey("/XObject")) << c.name;
    EXPECT_FALSE(b.resources().hasKey("/ExtGState")) << c.name;
    // An object can exist without being named in the resources, so the total is compared too.
    EXPECT_EQ(b.doc->getAllObjects().size(), objects_without_image) << c.name;
    // Left out, and said so.
    ASSERT_EQ(b.notices.size(), 1u) << c.name;
    EXPECT_EQ(b.notices[0].kind, Notice::Kind::ContentLeftOut) << c.name;
    EXPECT_TRUE(b.notices[0].text.starts_with("An image of stamp \"")) << b.notices[0].text;
    EXPECT_NE(b.notices[0].text.find(c.reason), std::string::npos) << b.notices[0].text;
  }
  // The part after the first comma, up to the next one, is the picture.
  Built two = build(stamp_200x80(),
                          {model::Image{0, 0, 10, 10, data_url("image/png", png) + ",extra", {}, {}}});
  // The picture before ",extra" is complete, so it is drawn as usual and no notice is raised.
  EXPECT_NE(two.content.find("/Im1 Do"), std::string::npos);
  EXPECT_TRUE(two.notices.empty());
}

// Without non-empty fields the name is centred at size 22: "Approved" is 4667 units wide in
// Helvetica-Bold, which is 102.674, so it starts at (200 - 102.674) / 2 = 48.66, with its baseline
// at (40 - 22) / 2 = 9. With fields the name shrinks to 14 at the left edge and the field line
// follows 14 lower at size 9. Text takes 0.6 of the border colour: 0.7 gives 0.42.
TEST(FallbackAppearance, BoxWithNameOrFields) {
  struct Case {
    const char* name;
    std::string id;
    // A valid colour replaces the one chosen by id. Text that is no colour, such as "oops", falls
    // back to the id's colour.
    std::optional<std::string> color;
    std::unordered_map<std::string, std::string> fields;
    std::optional<double> rotation;
    std::string content;
  } cases[] = {
      {"name only, colour by id", "approved", std::nullopt, {}, std::nullopt,
       "q\n1 1 1 rg\n0.200 0.700 0.400 RG\n2 w\n0 0 200.00 40.00 re\nB\nBT\n"
       "0.120 0.420 0.240 rg\n/F1 22 Tf\n48.66 9.00 Td\n(Approved) Tj\nET\nQ\n"},
      {"own colour", "approved", "#ff0000", {}, std::nullopt,
       "q\n1 1 1 rg\n1.000 0.000 0.000 RG\n2 w\n0 0 200.00 40.00 re\nB\nBT\n"
       "0.600 0.000 0.000 rg\n/F1 22 Tf\n48.66 9.00 Td\n(Approved) Tj\nET\nQ\n"},
      {"fields, empty ones left out", "mystery", "oops", {{"date", "2024-01-01"}, {"note", ""}},
       std::nullopt,
       "q\n1 1 1 rg\n0.500 0.300 0.800 RG\n2 w\n0 0 200.00 40.00 re\nB\nBT\n"
       "0.300 0.180 0.480 rg\n/F1 14 Tf\n8 20.00 Td\n(Approved) Tj\n/F1 9 Tf\n0 -14 Td\n"
       "(date: 2024-01-01) Tj\nET\nQ\n"},
      {"turned", "void", std::nullopt, {}, 90.0,
       "q\n1 0 0 1 100.0000 20.0000 cm\n0.000000 -1.000000 1.000000 0.000000 0 0 cm\n"
       "1 0 0 1 -100.0000 -20.0000 cm\n1 1 1 rg\n0.900 0.200 0.300 RG\n2 w\n"
       "0 0 200.00 40.00 re\nB\nBT\n0.540 0.120 0.180 rg\n/F1 22 Tf\n48.66 9.00 Td\n"
       "(Approved) Tj\nET\nQ\n"},
  };
  for (const auto& c : cases) {
    SaveStamp s;
    s.template_id = c.id;
    s.template_name = "Approved";
    s.width = 200;
    s.height = 40;
    s.color = c.color;
    s.fields = c.fields;
    s.rotation = c.rotation;
    // The document lives for one round of the loop, and the handles taken from it below must not
    // be kept any longer.
    QPDF doc;
    doc.emptyPDF();
    auto form = doc.getObject(build_fallback_appearance(s, doc));
    auto data = form.getRawStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
              c.content)
        << c.name;
    auto font = form.getDict().getKey("/Resources").getKey("/Font").getKey("/F1");
    // Resource names are local to a form: /F1 is Helvetica-Bold here but plain Helvetica in the
    // forms built from elements.
    EXPECT_EQ(font.getKey("/BaseFont").getName(), "/Helvetica-Bold") << c.name;
    EXPECT_LT(font.getObjectID(), form.getObjectID()) << c.name;
  }
}

// Ids are matched with their case, so "Paid" gets the same default colour as the empty id, and not
// the colour of "paid".
TEST(FallbackAppearance, ColoursByTemplateId) {
  struct Case {
    const char* id;
    Color c;
  } cases[] = {
      {"paid", {0.9, 0.6, 0.1}},         {"void", {0.9, 0.2, 0.3}},
      {"copy", {0.5, 0.5, 0.7}},         {"draft", {0.6, 0.6, 0.6}},
      {"final", {0.2, 0.6, 0.5}},        {"approved", {0.2, 0.7, 0.4}},
      {"received", {0.3, 0.6, 0.8}},     {"for_review", {0.8, 0.5, 0.2}},
      {"cfo_approved", {0.1, 0.5, 0.8}}, {"confidential", {0.8, 0.2, 0.2}},
      {"Paid", {0.5, 0.3, 0.8}},         {"", {0.5, 0.3, 0.8}},
  };
  for (const auto& c : cases) EXPECT_EQ(fallback_color(c.id), c.c) << c.id;
}

}  // namespace
}  // namespace pdf_engine::annotate

// flatten_doc over small documents: what the flattened page shows is checked by rendering it
// and comparing with the same page drawn with its annotations; the structure by reading the
// written file back.
#include "pdf_engine/flatten/flatten.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include "pdf_engine/error.h"
#include "pdf_engine/flatten/pdf_fixture.h"
#include "util/atomic_file.h"

namespace pdf_engine::flatten {
namespace {

using vm_test::Box;
using vm_test::PdfBuilder;
using fixtures::TempDir;

// The page's own text is set in Courier under the name F1 and painted through its own GS1;
// every stamp form below names Helvetica-Bold F1 and a translucent GS1 too.
constexpr const char* kPageContent =
    "/GS1 gs 0.5 g 20 20 60 60 re f BT 0 g /F1 18 Tf 20 260 Td (Hello Vellumark) Tj ET";
// The fill covers exactly the 120 by 40 box that stamp_form uses by default, so a placed stamp
// tints the whole of its rectangle and not just the letters.
constexpr const char* kStampContent =
    "/GS1 gs 0 0 1 rg 0 0 120 40 re f BT 1 g /F1 20 Tf 8 12 Td (STAMP) Tj ET";

struct Page {
  PdfBuilder builder;
  QPDFObjectHandle page;
};

// Adds a new Courier font object to `b` on every call and returns dictionary text that refers to
// it by number. The text therefore has meaning only for pages of the same builder. Its GS1 is
// opaque (/ca 1) while the stamp's is not (/ca 0.6), so a mix-up of the two names shows in the
// rendering.
std::string page_resources(PdfBuilder& b) {
  auto courier = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  return "<< /Font << /F1 " + courier.unparse() + " >> /ExtGState << /GS1 << /ca 1 >> >> >>";
}

// `extra` is appended to the form's own dictionary, which is how tests give it a /Matrix. Each
// call makes a new form and a new font object, so two stamps never share an appearance unless the
// test passes the same handle twice.
QPDFObjectHandle stamp_form(PdfBuilder& b, const std::string& bbox = "[0 0 120 40]",
                            const std::string& extra = "") {
  auto bold = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
  return b.form(kStampContent, bbox,
                "<< /Font << /F1 " + bold.unparse() + " >> /ExtGState << /GS1 << /ca 0.6 >> >> >>",
                extra);
}

// Writes the document as it stands, flattens it in memory and writes that too. Structure is
// checked on the document in memory, where objects keep the numbers the test gave them.
struct Run {
  std::filesystem::path annotated, flat;
  // Borrowed from the builder given to flatten_files, so the builder has to outlive the Run.
  QPDF* doc;
};
// The order matters: flatten_doc changes the builder's document in place, so the annotated file
// must be written first. Afterwards the handles a test got from the builder refer to the flattened
// document, and anything needed from the earlier state has to be saved before this call.
Run flatten_files(PdfBuilder& b, const TempDir& dir) {
  Run r{dir / "annotated.pdf", dir / "flat.pdf", &b.doc()};
  b.write(r.annotated);
  flatten_doc(b.doc());
  vm_test::write(b.doc(), r.flat);
  return r;
}

void expect_qpdf_check_passes(const std::filesystem::path& pdf) {
  std::string output;
  EXPECT_TRUE(fixtures::qpdf_check(pdf, &output)) << output;
}

// The flattened page looks like the annotated page drawn with its annotations, and the stamp
// really is there (the page without annotations differs inside its box, and only there).
void expect_renders_like_annotations(const Run& r, const Box& stamp_box, int page = 1) {
  // Three pictures are needed: the first and third must agree, and the second is the baseline that
  // shows the stamp's own contribution.
  auto with_annotations = vm_test::render(r.annotated, page);
  auto without = vm_test::render(r.annotated, page, false, /*hide_annotations=*/true);
  auto flat = vm_test::render(r.flat, page);
  // A handful of pixels may differ, since a viewer can round the edges of an annotation and of a
  // form in the page content differently.
  EXPECT_LE(vm_test::count_different(with_annotations, flat), 4);
  // 300 is the default page height of add_page, needed to turn the box into pixel rows. A test
  // that uses another page size cannot use this helper as it is.
  auto d = vm_test::compare(without, flat, stamp_box, 300);
  EXPECT_EQ(d.outside, 0);
  // At 72 dpi a 120 by 40 stamp covers about 4800 pixels, so 100 only proves that something was
  // drawn. Its exact look is the job of the comparison with the annotated page.
  EXPECT_GT(d.inside, 100);
}

// Anything that is not an array, such as a missing /Annots, gives an empty list, so the caller's
// comparison fails with a readable difference and not with a qpdf error.
std::vector<QPDFObjGen> objgens(QPDFObjectHandle array) {
  std::vector<QPDFObjGen> out;
  if (!array.isArray()) return out;
  for (auto& item : array.getArrayAsVector()) out.push_back(item.getObjGen());
  return out;
}

// Returns the decoded content, so the comparison does not depend on whether the stream is stored
// compressed.
std::string stream_text(QPDFObjectHandle stream) {
  auto data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

TEST(FlattenDoc, PlacesEachFormAsItsAnnotationWasDrawn) {
  struct Case {
    const char* name;
    const char* bbox;
    const char* form_extra;
    const char* rect;
    Box box;
  };
  // Each `rect` is chosen so that the expected box follows from the transformed /BBox. [10 10 70
  // 30] is 60 by 20 and goes onto 120 by 40, hence twice its size. The quarter turn sends (x, y)
  // to (-y, x), so 120 by 40 becomes 40 by 120. At thirty degrees the bounding box is 120 *
  // 0.866025 + 40 * 0.5 = 123.923 wide and 120 * 0.5 + 40 * 0.866025 = 94.641 high, which is the
  // size of that /Rect, so no scaling is added.
  const Case cases[] = {
      {"same size at the origin", "[0 0 120 40]", "", "[100 130 220 170]", {100, 130, 220, 170}},
      {"box away from the origin, scaled to twice its size", "[10 10 70 30]", "",
       "[100 130 220 170]", {100, 130, 220, 170}},
      {"quarter turn by /Matrix", "[0 0 120 40]", "/Matrix [0 1 -1 0 0 0]", "[150 80 190 200]",
       {150, 80, 190, 200}},
      {"thirty degrees by /Matrix", "[0 0 120 40]", "/Matrix [0.866025 0.5 -0.5 0.866025 0 0]",
       "[100 100 223.923 194.641]", {100, 100, 223.923, 194.641}},
      {"/Rect corners given the other way round", "[0 0 120 40]", "", "[220 170 100 130]",
       {100, 130, 220, 170}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PdfBuilder b;
    auto page = b.add_page(kPageContent, page_resources(b));
    b.add_stamp(page, c.rect, stamp_form(b, c.bbox, c.form_extra));
    auto r = flatten_files(b, dir);
    expect_renders_like_annotations(r, c.box);
    // MuPDF agrees.
    EXPECT_LE(vm_test::count_different(vm_test::render_mupdf(r.annotated), vm_test::render_mupdf(r.flat)), 4);
    expect_qpdf_check_passes(r.flat);
    // The stamp was the only annotation, so the key itself must go; an empty array left behind
    // would fail here.
    EXPECT_FALSE(vm_test::page_of(*r.doc, 0).hasKey("/Annots"));
  }
}

TEST(FlattenDoc, KeepsThePageFontsAndEachStampsImage) {
  // The page draws a green image and every stamp a red or blue one, all named Im1.
  TempDir dir;
  PdfBuilder b;
  // Makes a 2 by 2 RGB image of one colour: the three bytes of `rgb` repeated for four pixels give
  // the 12 bytes the dictionary calls for.
  auto image = [&](const std::string& rgb) {
    std::string data;
    for (int i = 0; i < 4; ++i) data += rgb;
    return b.stream(data,
                    "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 >>");
  };
  // The explicit length is needed because the colour contains zero bytes, at which a plain C
  // string would end.
  auto green = image(std::string("\x00\xc0\x00", 3));
  auto page = b.add_page("q 50 0 0 50 20 190 cm /Im1 Do Q " + std::string(kPageContent),
                         "<< /XObject << /Im1 " + green.unparse() + " >> /Font << /F1 " +
                             b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>").unparse() +
                             " >> /ExtGState << /GS1 << /ca 1 >> >> >>");
  for (auto [rgb, rect] : {std::pair{std::string("\xff\x00\x00", 3), "[100 100 160 140]"},
                           std::pair{std::string("\x00\x00\xff", 3), "[180 100 240 140]"}}) {
    // Each form has its own Im1 in its own resources. If flattening merged those into the page's
    // dictionary under the same name, at least two of the three images would show the same colour.
    b.add_stamp(page, rect,
                b.form("q 60 0 0 40 0 0 cm /Im1 Do Q", "[0 0 60 40]",
                       "<< /XObject << /Im1 " + image(rgb).unparse() + " >> >>"));
  }
  auto r = flatten_files(b, dir);
  auto flat = vm_test::render(r.flat, 1, /*colour=*/true);
  // Takes y upwards as PDF does and turns it into a row counted from the top: y 215 on the 300
  // point page is row 85. Coordinates are pixels as well as points because render defaults to 72
  // dpi.
  auto colour_at = [&](int x, int y_up) {
    auto p = flat.at(x, 300 - y_up);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The three samples are the centres of the images, away from blended edges: the page's image
  // covers x 20 to 70 and y 190 to 240, and the stamps cover 100 to 160 and 180 to 240 across,
  // both 100 to 140 upwards. The green is 0xc0, that is 192.
  EXPECT_EQ(colour_at(45, 215), (std::array<int, 3>{0, 192, 0}));
  EXPECT_EQ(colour_at(130, 120), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(colour_at(210, 120), (std::array<int, 3>{0, 0, 255}));
  EXPECT_LE(vm_test::count_different(vm_test::render(r.annotated, 1, true), flat), 4);
}

TEST(FlattenDoc, KeepsOtherAnnotationsInPlaceAndOrder) {
  for (bool indirect_annots : {false, true}) {
    SCOPED_TRACE(indirect_annots ? "/Annots through a reference" : "/Annots in the page");
    TempDir dir;
    PdfBuilder b;
    auto page = b.add_page(kPageContent, page_resources(b));
    auto link = b.add(
        "<< /Type /Annot /Subtype /Link /Rect [20 200 120 220] /Border [0 0 0] "
        "/A << /S /URI /URI (https://example.org/) >> >>");
    // The link is put in first so that the array starts with an annotation that has to stay.
    // add_stamp finds this array and appends to it.
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
    b.add_stamp(page, "[100 130 220 170]", stamp_form(b));
    auto note = b.add("<< /Type /Annot /Subtype /Text /Rect [250 250 270 270] /Contents (note) >>");
    // Handles share the underlying array, so appending through the one getKey returns changes the
    // page itself.
    page.getKey("/Annots").appendItem(note);
    // These two are stamps that a viewer does not show: flag 2 is hidden, and 36 is print (4) plus
    // no-view (32). Drawing them into the page would make them visible, so they must stay
    // annotations. add_stamp has already written /F 4, and qpdf keeps the last value of a repeated
    // key.
    auto hidden = b.add_stamp(page, "[10 100 130 140]", stamp_form(b), "/F 2");
    auto no_view = b.add_stamp(page, "[10 150 130 190]", stamp_form(b), "/F 36");
    b.add_stamp(page, "[150 20 270 60]", stamp_form(b));
    // Done after all the additions, when the array is complete. The page then holds only a
    // reference to it, and flattening has to follow that reference to find the stamps.
    if (indirect_annots) page.replaceKey("/Annots", b.doc().makeIndirectObject(page.getKey("/Annots")));

    auto r = flatten_files(b, dir);
    auto flat_page = r.doc->getAllPages()[0];
    // Objects keep their numbers through the rewrite (the test writer does not renumber).
    EXPECT_EQ(objgens(flat_page.getKey("/Annots")),
              (std::vector<QPDFObjGen>{link.getObjGen(), note.getObjGen(), hidden.getObjGen(),
                                       no_view.getObjGen()}));
    // The page had no /XObject before, so the two names are those of the two visible stamps; the
    // kept ones must add none.
    EXPECT_EQ(flat_page.getKey("/Resources").getKey("/XObject").getKeys().size(), 2u);
    expect_qpdf_check_passes(r.flat);
  }
}

TEST(FlattenDoc, SkipsDamagedStampsAndLeavesThemInPlace) {
  // Returns the first half of a valid deflate stream. Decoding starts well and then runs out of
  // data, unlike the case above it in the list where the data is wrong from its first bytes.
  auto compressed_then_cut = [] {
    Pl_Buffer buffer("buffer");
    Pl_Flate flate("flate", &buffer, Pl_Flate::a_deflate);
    std::string content;
    for (int i = 0; i < 200; ++i) content += "0 0 1 rg 0 0 120 40 re f\n";
    flate.write(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    flate.finish();
    auto data = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize() / 2);
  };
  struct Case {
    const char* name;
    // Must leave /Annots on the page as an array holding only the broken entry, because the loop
    // below takes whatever is there as the list that has to survive.
    std::function<void(PdfBuilder&, QPDFObjectHandle page)> add_broken;
  };
  const std::string good_bbox = "[0 0 120 40]";
  // Each case spoils one thing and keeps the rest usable, so a failure points at the check for
  // that one thing. The broken stamps sit at [10 10 130 50], clear of the good one at [100 130 220
  // 170], so a broken one drawn by mistake shows up as a difference outside the good one's box.
  const Case cases[] = {
      {"appearance that does not inflate",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         b.add_stamp(page, "[10 10 130 50]",
                     b.stream("this is not deflated", "<< /Subtype /Form /BBox [0 0 120 40] /Filter /FlateDecode >>"));
       }},
      {"appearance cut off halfway",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         b.add_stamp(page, "[10 10 130 50]",
                     b.stream(compressed_then_cut(), "<< /Subtype /Form /BBox [0 0 120 40] /Filter /FlateDecode >>"));
       }},
      {"appearance with an unknown filter",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         b.add_stamp(page, "[10 10 130 50]",
                     b.stream("0 0 1 rg 0 0 120 40 re f", "<< /Subtype /Form /BBox [0 0 120 40] /Filter /NoSuchDecode >>"));
       }},
      {"form without /BBox",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         b.add_stamp(page, "[10 10 130 50]", b.stream("0 0 1 rg 0 0 120 40 re f", "<< /Subtype /Form >>"));
       }},
      {"/BBox with a name in it",
       [&](PdfBuilder& b, QPDFObjectHandle page) { b.add_stamp(page, "[10 10 130 50]", stamp_form(b, "[0 0 /W 40]")); }},
      {"/Rect with a name in it",
       [&](PdfBuilder& b, QPDFObjectHandle page) { b.add_stamp(page, "[10 10 /Right 50]", stamp_form(b)); }},
      {"/Rect of three numbers",
       [&](PdfBuilder& b, QPDFObjectHandle page) { b.add_stamp(page, "[10 10 130]", stamp_form(b)); }},
      {"/Rect without area",
       [&](PdfBuilder& b, QPDFObjectHandle page) { b.add_stamp(page, "[10 10 10 50]", stamp_form(b)); }},
      {"/Matrix of five numbers",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         b.add_stamp(page, "[10 10 130 50]", stamp_form(b, good_bbox, "/Matrix [1 0 0 1 0]"));
       }},
      {"appearance of another subtype",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         // The image is valid in itself (2 * 2 * 3 = 12 bytes) and even has a /BBox, so only its
         // /Subtype can rule it out.
         b.add_stamp(page, "[10 10 130 50]",
                     b.stream(std::string(12, '\0'), "<< /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /BBox [0 0 1 1] >>"));
       }},
      {"appearance states instead of a stream",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         auto annot = b.add_stamp(page, "[10 10 130 50]", stamp_form(b));
         // Here /N is a dictionary of named states and not a stream. The form under /On is a good
         // one, so the stamp must be left alone for the shape of /N and not for a bad form.
         annot.replaceKey("/AP", b.parse("<< /N << /On " + stamp_form(b).unparse() + " >> >>"));
       }},
      {"no appearance",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         b.add_stamp(page, "[10 10 130 50]", stamp_form(b)).removeKey("/AP");
       }},
      {"annotation held in the array itself",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         auto annot = b.add_stamp(page, "[10 10 130 50]", stamp_form(b));
         // The copy is a direct object, so the dictionary itself stands in the array where a
         // reference normally would. The new array also drops the reference that add_stamp
         // appended.
         page.replaceKey("/Annots", QPDFObjectHandle::newArray({annot.shallowCopy()}));
       }},
      {"reference to nothing",
       [&](PdfBuilder& b, QPDFObjectHandle page) {
         // No object 999 exists in this small document. The entry resolves to null, yet must still
         // be there as the same reference afterwards.
         page.replaceKey("/Annots", b.parse("[999 0 R]"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PdfBuilder b;
    auto page = b.add_page(kPageContent, page_resources(b));
    c.add_broken(b, page);
    // Taken before the good stamp is added, and as a separate vector, so the later append does not
    // reach it. It is the exact list expected to remain.
    auto broken = page.getKey("/Annots").getArrayAsVector();
    b.add_stamp(page, "[100 130 220 170]", stamp_form(b));  // a good one beside it

    auto r = flatten_files(b, dir);
    auto kept = vm_test::page_of(*r.doc, 0).getKey("/Annots");
    ASSERT_TRUE(kept.isArray());
    ASSERT_EQ(kept.getArrayNItems(), static_cast<int>(broken.size()));
    for (size_t i = 0; i < broken.size(); ++i) {
      // For a reference, unparse gives its object number; for an annotation held in the array it
      // gives the whole dictionary. One comparison thus covers both kinds of entry.
      EXPECT_EQ(kept.getArrayItem(static_cast<int>(i)).unparse(), broken[i].unparse());
    }
    expect_qpdf_check_passes(r.flat);
    // The good stamp is drawn; the page renders (poppler draws the broken one as best it can).
    auto without = vm_test::render(r.annotated, 1, false, true);
    // Annotations are hidden on both sides because the broken stamp is still an annotation in the
    // flattened file. What is left to differ is the page content, where only the good stamp may
    // have been added.
    auto flat = vm_test::render(r.flat, 1, false, true);
    auto d = vm_test::compare(without, flat, {100, 130, 220, 170}, 300);
    EXPECT_EQ(d.outside, 0);
    EXPECT_GT(d.inside, 100);
  }
}

TEST(FlattenDoc, KeepsTheOldContentStreamsByReference) {
  struct Case {
    const char* name;
    // Sets up /Contents and returns the streams that must still be there afterwards, in order.
    // Entries that are not streams are left out of the result.
    std::function<std::vector<QPDFObjectHandle>(PdfBuilder&, QPDFObjectHandle page)> set_contents;
    bool input_renders = true;  // a viewer may refuse a page whose /Contents holds a number
  };
  // Splitting the page's content between streams at a token boundary is allowed; the parts
  // must stay in order.
  const std::string first = "/GS1 gs 0.5 g 20 20 60 60 re f BT 0 g /F1 18 Tf 20 260 Td";
  // The cut falls between BT and ET, so neither part is complete by itself, and anything inserted
  // between the two would land inside the text object.
  const std::string second = "(Hello Vellumark) Tj ET";
  const Case cases[] = {
      {"one stream", [&](PdfBuilder&, QPDFObjectHandle page) {
         return std::vector{page.getKey("/Contents")};
       }},
      {"array of two streams", [&](PdfBuilder& b, QPDFObjectHandle page) {
         std::vector parts{b.stream(first), b.stream(second)};
         page.replaceKey("/Contents", QPDFObjectHandle::newArray(parts));
         return parts;
       }},
      {"reference to an array", [&](PdfBuilder& b, QPDFObjectHandle page) {
         std::vector parts{b.stream(first), b.stream(second)};
         page.replaceKey("/Contents", b.doc().makeIndirectObject(QPDFObjectHandle::newArray(parts)));
         return parts;
       }},
      {"array with something that is no stream", [&](PdfBuilder& b, QPDFObjectHandle page) {
         std::vector parts{b.stream(first), b.stream(second)};
         // The 7 is not in the returned list, so the flattened array must have dropped it: two old
         // streams plus two new ones make four entries.
         page.replaceKey("/Contents", b.parse("[" + parts[0].unparse() + " 7 " + parts[1].unparse() + "]"));
         return parts;
       }, false},
      {"no contents", [&](PdfBuilder&, QPDFObjectHandle page) {
         page.removeKey("/Contents");
         return std::vector<QPDFObjectHandle>{};
       }},
  };
  // One array case cannot be rendered before flattening, so this well-formed document with the
  // same page and stamp supplies the picture for it.
  TempDir reference_dir;
  PdfBuilder reference;
  reference.add_stamp(reference.add_page(kPageContent, page_resources(reference)), "[100 130 220 170]",
                      stamp_form(reference));
  reference.write(reference_dir / "reference.pdf");
  auto expected = vm_test::render(reference_dir / "reference.pdf");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PdfBuilder b;
    auto page = b.add_page(kPageContent, page_resources(b));
    // Must come before flatten_files, which replaces /Contents on this same page object.
    auto old = c.set_contents(b, page);
    b.add_stamp(page, "[100 130 220 170]", stamp_form(b));
    auto r = flatten_files(b, dir);

    auto contents = vm_test::page_of(*r.doc, 0).getKey("/Contents").getArrayAsVector();
    // Flattening adds one stream in front and one behind. A page without contents therefore ends
    // up with just these two.
    ASSERT_EQ(contents.size(), old.size() + 2);
    EXPECT_EQ(stream_text(contents.front()), "q\n");
    for (size_t i = 0; i < old.size(); ++i) {
      // The same object number means that the old stream is still referred to, not copied or
      // rewritten.
      EXPECT_EQ(contents[i + 1].getObjGen(), old[i].getObjGen());
      EXPECT_EQ(stream_text(contents[i + 1]), stream_text(old[i]));
    }
    // The closing stream has to start with this text; rfind with position 0 is a prefix test. Q
    // undoes the q of the front stream, so the stamps are drawn in the page's initial graphics
    // state whatever the old content left set. The leading newline keeps Q apart from the last
    // token of the old content.
    EXPECT_EQ(stream_text(contents.back()).rfind("\nQ\nq\n", 0), 0u);
    if (c.input_renders) {
      expect_renders_like_annotations(r, {100, 130, 220, 170});
    } else {
      // The input has no usable picture of its own here, so the result is held against the
      // well-formed document.
      EXPECT_LE(vm_test::count_different(expected, vm_test::render(r.flat)), 4);
    }
    expect_qpdf_check_passes(r.flat);
  }
}

TEST(FlattenDoc, CarriesInheritedResourcesDownToThePage) {
  TempDir dir;
  PdfBuilder b;
  // Empty resources leave the key out, so both pages depend on what the page tree root provides
  // below.
  auto stamped = b.add_page(kPageContent, "");
  auto other = b.add_page(kPageContent, "");
  auto tree = b.doc().getRoot().getKey("/Pages");
  tree.replaceKey("/Resources", b.parse(page_resources(b)));
  // Saved as text, since a handle would show any later change and the comparison would then prove
  // nothing.
  std::string tree_resources = tree.getKey("/Resources").unparse();
  b.add_stamp(stamped, "[100 130 220 170]", stamp_form(b));

  auto r = flatten_files(b, dir);
  expect_renders_like_annotations(r, {100, 130, 220, 170});
  auto pages = r.doc->getAllPages();
  auto own = pages[0].getKey("/Resources");
  // A page's own /Resources replaces the inherited dictionary and is not merged with it. The new
  // one must therefore carry F1 and GS1 along with the stamp, or the page's text would lose its
  // font.
  ASSERT_TRUE(own.isDictionary());
  EXPECT_TRUE(own.getKey("/Font").hasKey("/F1"));
  EXPECT_TRUE(own.getKey("/ExtGState").hasKey("/GS1"));
  EXPECT_EQ(own.getKey("/XObject").getKeys().size(), 1u);
  // The tree's dictionary, and the other page that inherits it, are as they were.
  EXPECT_EQ(r.doc->getRoot().getKey("/Pages").getKey("/Resources").unparse(), tree_resources);
  EXPECT_FALSE(pages[1].hasKey("/Resources"));
  // This page has no stamp, so unlike a flattened page it is allowed no differing pixel.
  EXPECT_EQ(vm_test::count_different(vm_test::render(r.annotated, 2), vm_test::render(r.flat, 2)), 0);
}

TEST(FlattenDoc, PagesSharingResourcesGetNamesOfTheirOwn) {
  TempDir dir;
  PdfBuilder b;
  // Made an indirect object so that both pages refer to one dictionary; unparse below gives its
  // reference.
  auto shared = b.add(page_resources(b));
  std::vector<QPDFObjectHandle> pages;
  for (int i = 0; i < 2; ++i) {
    pages.push_back(b.add_page(kPageContent, shared.unparse()));
    // The shared dictionary already uses the name the first stamp would get.
  }
  shared.replaceKey("/XObject", b.parse("<< /VmStamp1 " + stamp_form(b).unparse() + " >>"));
  b.add_stamp(pages[0], "[100 130 220 170]", stamp_form(b));
  // The /Matrix written out here is the identity, which is also the default, so the form is placed
  // just as without it.
  b.add_stamp(pages[1], "[100 30 220 70]", stamp_form(b, "[0 0 120 40]", "/Matrix [1 0 0 1 0 0]"));

  auto r = flatten_files(b, dir);
  expect_renders_like_annotations(r, {100, 130, 220, 170}, 1);
  expect_renders_like_annotations(r, {100, 30, 220, 70}, 2);
  auto xobjects = r.doc->getObject(shared.getObjGen()).getKey("/XObject").getKeys();
  // Both stamps are registered in the one shared dictionary, so their names must differ from each
  // other as well as from the one in use. Had the second page started again or reused a name, one
  // page would show the other's stamp or the form that was already there.
  EXPECT_EQ(xobjects, (std::set<std::string>{"/VmStamp1", "/VmStamp2", "/VmStamp3"}));
}

TEST(FlattenDoc, LeavesPagesWithoutStampsAloneAndWritesTheSameBytesEachTime) {
  TempDir dir;
  PdfBuilder b;
  auto plain = b.add_page(kPageContent, page_resources(b));
  auto stamped = b.add_page(kPageContent, page_resources(b));
  plain.replaceKey("/Annots", QPDFObjectHandle::newArray(
                                  {b.add("<< /Type /Annot /Subtype /Text /Rect [1 1 20 20] >>")}));
  b.add_stamp(stamped, "[100 130 220 170]", stamp_form(b));
  // Works on a shallow copy, so removing /Parent does not touch the page. Only the page's own
  // entries are compared, not its link to the tree.
  auto without_parent = [](QPDFObjectHandle page) {
    auto copy = page.shallowCopy();
    copy.removeKey("/Parent");
    return copy.unparseResolved();
  };
  std::string plain_before = without_parent(plain);

  auto r = flatten_files(b, dir);
  EXPECT_EQ(without_parent(r.doc->getAllPages()[0]), plain_before);

  // flatten_doc changes its document, so each round loads the annotated file afresh. The bytes can
  // only match because vm_test::write uses a fixed /ID.
  for (const char* name : {"once.pdf", "twice.pdf"}) {
    auto doc = fixtures::load(r.annotated);
    flatten_doc(*doc);
    vm_test::write(*doc, dir / name);
  }
  EXPECT_EQ(util::read_file(dir / "once.pdf"), util::read_file(dir / "twice.pdf"));
}

}  // namespace
}  // namespace pdf_engine::flatten

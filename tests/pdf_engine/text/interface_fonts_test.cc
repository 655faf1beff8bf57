// The fallback faces handed to the interface are the faces the PDF writer draws with, each a
// font file of its own (a face of a collection taken out of it).
#include <gtest/gtest.h>

#include <hb-ot.h>

#include "pdf_engine/text/font_set.h"
#include "pdf_engine/text/handles.h"
#include "pdf_engine/text/interface_fonts.h"

namespace pdf_engine::text {
namespace {

struct Face {
  HbBlob blob;
  HbFace face;
};
Face face_of(const std::string& bytes) {
  HbBlob blob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                             HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
  HbFace face(hb_face_create(blob.get(), 0));
  return {std::move(blob), std::move(face)};
}

std::string family_of(hb_face_t* face) {
  char name[128] = {};
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &size, name);
  return name;
}

std::string table_bytes(hb_face_t* face, hb_tag_t tag) {
  HbBlob table(hb_face_reference_table(face, tag));
  unsigned length = 0;
  const char* data = hb_blob_get_data(table.get(), &length);
  return std::string(data ? data : "", data ? length : 0);
}

TEST(InterfaceFonts, FallbackFacesAreTheWritersOwnFaceAlone) {
  struct Case {
    const char* name;
    char32_t cp;
    const char* family;  // of the face the writer picks (the installed Noto set)
  } cases[] = {
      {"Helvetica", U'ש', "Noto Sans Hebrew"},
      {"Times-BoldItalic", U'ש', "Noto Serif Hebrew"},   // no italic: the upright bold
      {"Helvetica-Oblique", U'م', "Noto Sans Arabic"},
      {"Times-Roman", U'ก', "Noto Serif Thai"},
      {"Helvetica-Bold", U'क', "Noto Sans Devanagari"},
      {"Helvetica", U'東', "Noto Sans CJK JP"},          // face 0 of a collection
      {"Courier", U'東', "Noto Sans Mono CJK JP"},       // face 5 of the same collection
      {"Helvetica-Bold", U'ẫ', "Noto Sans"},
      {"Courier-Bold", U'ẫ', "Noto Sans Mono CJK JP"},  // a mono face first, however wide
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = fallback_face_file(c.name, c.cp);
    ASSERT_TRUE(bytes);
    HbBlob blob(hb_blob_create(bytes->data(), static_cast<unsigned>(bytes->size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    EXPECT_EQ(hb_face_count(blob.get()), 1u) << "one face, not a collection";
    const Face got = face_of(*bytes);
    EXPECT_EQ(family_of(got.face.get()), c.family);

    // The writer's own face: same glyph outlines, metrics and layout tables, same weight.
    FontSet set;
    auto writer = set.fallback(c.cp, family_spec(std::string(c.name)).style);
    ASSERT_TRUE(writer);
    for (hb_tag_t tag : {HB_TAG('c', 'm', 'a', 'p'), HB_TAG('h', 'm', 't', 'x'), HB_TAG('G', 'S', 'U', 'B'),
                         HB_TAG('G', 'P', 'O', 'S'), HB_TAG('O', 'S', '/', '2'), HB_TAG('C', 'F', 'F', ' '),
                         HB_TAG('g', 'l', 'y', 'f')}) {
      EXPECT_EQ(table_bytes(got.face.get(), tag), table_bytes(writer->face(), tag))
          << "table " << std::string{char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    }
    hb_codepoint_t glyph = 0;
    HbFont font(hb_font_create(got.face.get()));
    ASSERT_TRUE(hb_font_get_nominal_glyph(font.get(), c.cp, &glyph));
    EXPECT_EQ(glyph, writer->glyph_for(c.cp));
  }
}

TEST(InterfaceFonts, OnlyTheStandardNamesAndCharactersSomeFontHas) {
  EXPECT_FALSE(fallback_face_file("Poppins-Bold", U'ש'));
  EXPECT_FALSE(fallback_face_file("Symbol", U'ש'));
  EXPECT_FALSE(fallback_face_file("helvetica", U'ש'));
  EXPECT_FALSE(fallback_face_file("../Helvetica", U'ש'));
  EXPECT_FALSE(fallback_face_file("Helvetica", 0x10FFFD));  // a private-use character
}

}  // namespace
}  // namespace pdf_engine::text

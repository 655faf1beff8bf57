/*
 * Extracts a fallback face as the bytes of a standalone font file. The lookup goes through a
 * FontSet with the style of the standard name, and the face found is then either copied whole or
 * rebuilt table by table when its file is a collection.
 */
#include "pdf_engine/text/interface_fonts.h"

#include <vector>

#include "pdf_engine/text/font_family.h"
#include "pdf_engine/text/font_set.h"
#include "pdf_engine/text/handles.h"

namespace pdf_engine::text {
namespace {

std::string bytes_of(hb_blob_t* blob) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // An empty blob may give a null pointer, from which a string must not be built.
  return std::string(data ? data : "", data ? length : 0);
}

}  // namespace

std::string single_face_file(hb_face_t* face) {
  HbBlob whole(hb_face_reference_blob(face));
  if (hb_face_count(whole.get()) <= 1) return bytes_of(whole.get());
  // A collection: the face's own tables, written out by HarfBuzz's face builder.
  std::vector<hb_tag_t> tags(hb_face_get_table_tags(face, 0, nullptr, nullptr));
  unsigned count = static_cast<unsigned>(tags.size());
  // The call above asked only for the number of tags, to size the vector; this one fills it and
  // updates count.
  hb_face_get_table_tags(face, 0, &count, tags.data());
  HbFace builder(hb_face_builder_create());
  for (unsigned i = 0; i < count; ++i) {
    HbBlob table(hb_face_reference_table(face, tags[i]));
    // The builder keeps its own reference to the table, so the handle may let go at the end of the
    // pass.
    hb_face_builder_add_table(builder.get(), tags[i], table.get());
  }
  HbBlob out(hb_face_reference_blob(builder.get()));
  return bytes_of(out.get());
}

std::optional<std::string> fallback_face_file(std::string_view font_name, char32_t cp) {
  const std::string name(font_name);
  if (standard_font_name(font_choice(name)) != font_name) return std::nullopt;
  // The set lives for this call alone, so the choice does not depend on fallbacks used by earlier
  // calls.
  FontSet set;
  auto face = set.fallback(cp, family_spec(name).style);
  if (!face) return std::nullopt;
  return single_face_file(face->face());
}

}  // namespace pdf_engine::text

/*
 * Holds one table of the JSON record shapes and hands out read-only views of it. The table and the
 * union list are each built on first use and not changed afterwards, so the spans and pointers
 * given out stay valid until static destruction. A caller walks the records or looks one up by
 * name, then follows a field's `of` name to the next shape, which may be a union and so has to be
 * sought in the union list instead.
 */
#include "pdf_engine/model/schema.h"

namespace pdf_engine::model::schema {
namespace {

using enum Kind;

// Spares the table from spelling out an empty `of` just to reach the last member. Plain entries
// such as {"x", Number} leave `required` at its default, true. The views are stored uncopied, so
// pass string literals.
Field opt(std::string_view key, Kind kind, std::string_view of = {}) {
  return Field{key, kind, of, false};
}

const std::vector<Record>& all_records() {
  // Key order here is the written order, so moving an entry changes the described shape. A
  // function-local static is initialized once even when threads race to the first call.
  static const std::vector<Record> list = {
      {"StampField",
       "",
       {{"key", Text}, {"label", Text}, {"field_type", Text}, {"default_value", Text}}},
      {"RectElement",
       "rect",
       {{"x", Number}, {"y", Number}, {"w", Number}, {"h", Number}, opt("fill", Text),
        opt("stroke", Text), opt("strokeWidth", Number), opt("cornerRadius", Number),
        opt("opacity", Number), opt("rotation", Number)}},
      {"TextElement",
       "text",
       {{"x", Number}, {"y", Number}, {"content", Text}, opt("fontSize", Number),
        opt("fontFamily", Text), opt("color", Text), opt("align", Text), opt("opacity", Number),
        opt("rotation", Number)}},
      {"LineElement",
       "line",
       {{"x1", Number}, {"y1", Number}, {"x2", Number}, {"y2", Number}, opt("stroke", Text),
        opt("strokeWidth", Number), opt("opacity", Number), opt("rotation", Number)}},
      {"EllipseElement",
       "ellipse",
       {{"cx", Number}, {"cy", Number}, {"rx", Number}, {"ry", Number}, opt("fill", Text),
        opt("stroke", Text), opt("strokeWidth", Number), opt("opacity", Number),
        opt("rotation", Number)}},
      {"ImageElement",
       "image",
       {{"x", Number}, {"y", Number}, {"w", Number}, {"h", Number}, {"src", Text},
        opt("opacity", Number), opt("rotation", Number)}},
      {"PathElement",
       "path",
       {{"d", Text}, opt("fill", Text), opt("stroke", Text), opt("strokeWidth", Number),
        opt("opacity", Number), opt("rotation", Number)}},
      {"StampTemplate",
       "",
       {{"id", Text}, {"name", Text}, {"fields", List, "StampField"}, {"color", Text},
        opt("width", Number), opt("height", Number), opt("elements", List, "StampElement"),
        opt("rotation", Number)}},
      {"SaveStamp",
       "",
       {{"template_id", Text}, {"template_name", Text}, {"page_index", Index}, {"x", Number},
        {"y", Number}, {"width", Number}, {"height", Number}, {"fields", TextMap},
        opt("color", Text), opt("elements", List, "StampElement"), opt("rotation", Number),
        opt("annotation", Text)}},
      {"PageInfo", "", {{"index", Index}, {"width", Number}, {"height", Number}}},
      // Written only. The last three keys came later than the others: a reader of an older
      // reply may miss them.
      {"DocumentInfo",
       "",
       {{"path", Text}, {"page_count", Index}, {"pages", List, "PageInfo"},
        {"has_digital_signatures", Boolean}, opt("stamps_break_certification", Boolean),
        opt("save_rewrites_file", Boolean), opt("stamps", List, "SaveStamp")}},
  };
  return list;
}

}  // namespace

std::span<const Record> records() { return all_records(); }

std::span<const Union> unions() {
  // Members are joined to their records by name alone: "RectElement" leads through find_record to
  // the record tagged "rect". A renamed record must be renamed here too.
  static const std::vector<Union> list = {
      {"StampElement",
       {"RectElement", "TextElement", "LineElement", "EllipseElement", "ImageElement",
        "PathElement"}},
  };
  return list;
}

// Linear search by exact record name, not by tag: "RectElement" is found, while "rect" and the
// union name "StampElement" give null.
const Record* find_record(std::string_view name) {
  for (const Record& r : all_records()) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

}  // namespace pdf_engine::model::schema

// The records exchanged between the interface and the core and stored in the library files.
// Plain value types: copies are deep, optional values stay apart from empty ones (an absent
// element list is not an empty element list). Their JSON form lives in model/json.h.
//
// Frames and units: lengths are PDF points, which are also template units. Element
// coordinates are inside the stamp box with the origin at its top-left corner and y downward;
// a placed stamp's x, y are page space (origin lower-left, y upward) and give the box's
// lower-left corner. Angles are degrees; a positive angle turns clockwise as the user sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace pdf_engine::model {

struct StampField {
  std::string key;
  std::string label;
  std::string field_type;  // "text" or "date" as the interface knows them
  std::string default_value;
  bool operator==(const StampField&) const = default;
};

// The six element kinds, in declaration order. JSON "type": rect, text, line, ellipse, image,
// path. Member names follow the JSON keys (strokeWidth -> stroke_width and so on).
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  std::optional<std::string> fill, stroke;
  std::optional<double> stroke_width, corner_radius, opacity, rotation;
  bool operator==(const Rect&) const = default;
};
struct Text {
  double x = 0, y = 0;
  std::string content;
  std::optional<double> font_size;
  std::optional<std::string> font_family, color, align;
  std::optional<double> opacity, rotation;
  bool operator==(const Text&) const = default;
};
struct Line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::optional<std::string> stroke;
  std::optional<double> stroke_width, opacity, rotation;
  bool operator==(const Line&) const = default;
};
struct Ellipse {
  double cx = 0, cy = 0, rx = 0, ry = 0;
  std::optional<std::string> fill, stroke;
  std::optional<double> stroke_width, opacity, rotation;
  bool operator==(const Ellipse&) const = default;
};
struct Image {
  double x = 0, y = 0, w = 0, h = 0;
  std::string src;  // data URL with base64 content
  std::optional<double> opacity, rotation;
  bool operator==(const Image&) const = default;
};
struct Path {
  std::string d;  // SVG path data, absolute commands
  std::optional<std::string> fill, stroke;
  std::optional<double> stroke_width, opacity, rotation;
  bool operator==(const Path&) const = default;
};

using StampElement = std::variant<Rect, Text, Line, Ellipse, Image, Path>;

struct StampTemplate {
  std::string id;
  std::string name;
  std::vector<StampField> fields;
  std::string color;
  std::optional<double> width, height;
  std::optional<std::vector<StampElement>> elements;
  std::optional<double> rotation;
  bool operator==(const StampTemplate&) const = default;
};

// One stamp placed on a page. Written into the annotations made from it, so it can be read back.
struct SaveStamp {
  std::string template_id;
  std::string template_name;
  uint64_t page_index = 0;
  double x = 0, y = 0, width = 0, height = 0;
  std::unordered_map<std::string, std::string> fields;
  std::optional<std::string> color;
  std::optional<std::vector<StampElement>> elements;
  std::optional<double> rotation;
  // The annotation of the open document this stamp was read back from ("12 0 R"), so a save
  // can update that annotation in place; none for a stamp placed anew. Never written into the
  // annotation itself.
  std::optional<std::string> annotation;
  bool operator==(const SaveStamp&) const = default;
};

struct PageInfo {
  uint64_t index = 0;
  double width = 0, height = 0;
  bool operator==(const PageInfo&) const = default;
};

// Written only.
struct DocumentInfo {
  std::string path;
  uint64_t page_count = 0;
  std::vector<PageInfo> pages;
  bool has_digital_signatures = false;
  // What saving will do (annotate/save_outlook.h): a certification that forbids stamps, a Save
  // As that must rewrite the whole file (so signatures break), and the stamps this program
  // wrote into the document before, in page order.
  bool stamps_break_certification = false;
  bool save_rewrites_file = false;
  std::vector<SaveStamp> stamps;
  bool operator==(const DocumentInfo&) const = default;
};

}  // namespace pdf_engine::model

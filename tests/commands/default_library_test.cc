// The shipped default library, stamped into real PDFs with the annotation writer and rendered
// with pdftoppm: every template shows its accent colour inside its box and nothing outside it.
// Also writes tests/output/default_library.png, the whole library on one page, to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"
#include "util/image.h"

namespace {

namespace fs = std::filesystem;
namespace model = pdf_engine::model;

std::vector<model::StampTemplate> shipped() {
  return model::templates_from_json(
      util::read_file(fs::path(VM_SOURCE_DIR) / "templates" / "default_stamps.json"));
}

struct Rgb {
  int r, g, b;
};
Rgb parse(const std::string& hex) {
  int r = 0, g = 0, b = 0;
  std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &g, &b);
  return {r, g, b};
}
std::string hex(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}
int round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The drawing the interface generates for a template without elements (its preview rules:
// frame in the colour on a light tint, name and field lines in a dark shade), so the PDF shows
// what a user who places such a template gets.
model::StampTemplate as_placed(model::StampTemplate t) {
  if (t.elements && !t.elements->empty()) return t;
  const double w = t.width.value_or(0) > 0 ? *t.width : 200;
  const double n = static_cast<double>(t.fields.size());
  const double h = t.height.value_or(0) > 0 ? *t.height : (n == 0 ? 40 : 36 + 18 * n + 10);
  const Rgb b = parse(t.color);
  const Rgb dark{round_half_up(b.r * 0.6), round_half_up(b.g * 0.6), round_half_up(b.b * 0.6)};
  auto tint = [](int v) { return round_half_up(v + (255 - v) * 0.92); };
  const Rgb light{tint(b.r), tint(b.g), tint(b.b)};
  std::vector<model::StampElement> els;
  model::Rect frame;
  frame.w = w;
  frame.h = h;
  frame.fill = hex(light);
  frame.stroke = t.color;
  frame.stroke_width = 2.5;
  els.push_back(frame);
  auto text = [&](double x, double y, std::string content, double size, const char* font) {
    model::Text e;
    e.x = x;
    e.y = y;
    e.content = std::move(content);
    e.font_size = size;
    e.font_family = font;
    e.color = hex(dark);
    return e;
  };
  if (t.fields.empty()) {
    model::Text title = text(w / 2, h / 2 - 8, t.name, 22, "Poppins-Bold");
    title.align = "center";
    els.push_back(title);
  } else {
    els.push_back(text(10, 14, t.name, 16, "Poppins-Bold"));
    for (size_t i = 0; i < t.fields.size(); ++i) {
      els.push_back(text(10, 34 + 18.0 * i, t.fields[i].label + ": {{" + t.fields[i].key + "}}", 9,
                         "Poppins"));
    }
  }
  t.width = w;
  t.height = h;
  t.elements = std::move(els);
  return t;
}

const std::unordered_map<std::string, std::string> kSampleValues = {
    {"date", "2026-12-15"}, {"reference", "INV-2026-0042"}, {"approver", "J. Smith"},
    {"initials", "JS"},     {"reviewer", "A. Chen"},        {"signatory", "M. Ortiz"},
};

model::SaveStamp stamp_of(const model::StampTemplate& t, double x, double y, bool with_elements) {
  model::SaveStamp s;
  s.template_id = t.id;
  s.template_name = t.name;
  s.x = x;
  s.y = y;
  s.width = t.width.value_or(200);
  s.height = t.height.value_or(t.fields.empty() ? 40 : 36 + 18.0 * t.fields.size() + 10);
  for (const auto& f : t.fields) {
    auto it = kSampleValues.find(f.key);
    s.fields[f.key] = it != kSampleValues.end() ? it->second : f.label;
  }
  s.color = t.color;
  if (with_elements) s.elements = t.elements;
  return s;
}

// Pixels in the box (page points, scaled) whose colour is within `tol` of `c`.
long pixels_near(const fixtures::Raster& r, int x0, int y0, int x1, int y1, Rgb c, int tol = 40) {
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(r.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(r.width, x1); ++x) {
      const uint8_t* p = r.at(x, y);
      if (std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol) ++n;
    }
  }
  return n;
}

TEST(DefaultLibraryTest, EveryTemplateRendersInItsColourInsideItsBox) {
  const auto templates = shipped();
  ASSERT_EQ(templates.size(), 10u);
  int without_elements = 0;
  for (const auto& original : templates) {
    // Templates without a drawing are checked both ways: as the interface places them (with
    // the generated drawing) and as a bare record (the writer's own generated box).
    std::vector<std::pair<std::string, model::SaveStamp>> variants;
    const bool has_drawing = original.elements && !original.elements->empty();
    if (!has_drawing) ++without_elements;
    variants.emplace_back("placed", stamp_of(as_placed(original), 150, 400, true));
    if (!has_drawing) variants.emplace_back("bare", stamp_of(original, 150, 400, false));
    for (const auto& [how, stamp] : variants) {
      SCOPED_TRACE(original.id + " " + how);
      fixtures::TempDir dir;
      fixtures::write_blank_pdf(dir / "in.pdf");
      ASSERT_NO_THROW(pdf_engine::annotate::write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp}));
      EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
      const int dpi = 144;
      const double k = dpi / 72.0;
      const fixtures::Raster r = fixtures::render(dir / "out.pdf", 1, {.dpi = dpi});
      const int x0 = static_cast<int>(stamp.x * k), x1 = static_cast<int>((stamp.x + stamp.width) * k);
      const int y0 = static_cast<int>((792 - stamp.y - stamp.height) * k);
      const int y1 = static_cast<int>((792 - stamp.y) * k);
      const Rgb accent = parse(original.color);
      EXPECT_GT(pixels_near(r, x0, y0, x1, y1, accent), 200) << "accent " << original.color;
      EXPECT_GT(r.ink(x0, y0, x1, y1), 400);
      // Nothing spills outside the box.
      const int m = 3;
      EXPECT_EQ(r.ink(0, 0, r.width, y0 - m) + r.ink(0, y1 + m, r.width, r.height) +
                    r.ink(0, 0, x0 - m, r.height) + r.ink(x1 + m, 0, r.width, r.height),
                0);
    }
  }
  EXPECT_GE(without_elements, 2) << "some defaults should use the generated look";
}

TEST(DefaultLibraryTest, KeepsItsTemplateIds) {
  std::vector<std::string> ids;
  for (const auto& t : shipped()) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"paid", "void", "copy", "draft", "final", "approved",
                                           "received", "for_review", "cfo_approved",
                                           "confidential"}));
}

// Stamps are ink on paper: a fill that covers most of the box is a see-through tint, never an
// opaque patch hiding the page beneath.
TEST(DefaultLibraryTest, NoOpaqueFillCoversTheStamp) {
  for (const auto& t : shipped()) {
    const double box = t.width.value_or(200) * t.height.value_or(80);
    int i = 0;
    for (const auto& e : t.elements.value_or(std::vector<model::StampElement>{})) {
      SCOPED_TRACE(t.id + " element " + std::to_string(i++));
      double area = 0;
      std::optional<std::string> fill;
      std::optional<double> opacity;
      if (const auto* r = std::get_if<model::Rect>(&e)) {
        area = r->w * r->h, fill = r->fill, opacity = r->opacity;
      } else if (const auto* el = std::get_if<model::Ellipse>(&e)) {
        area = M_PI * el->rx * el->ry, fill = el->fill, opacity = el->opacity;
      }
      const bool paints = fill && fill->size() == 7 && (*fill)[0] == '#';
      if (!paints || area < box / 2) continue;
      ASSERT_TRUE(opacity.has_value()) << "an opaque " << *fill << " fill covers the stamp";
      EXPECT_LE(*opacity, 0.5);
    }
  }
}

// A field left empty leaves no separator dangling at the start or end of a line ("  -  date").
TEST(DefaultLibraryTest, AnEmptyFieldLeavesNoStraySeparator) {
  const std::string separators = "-\xc2\xb7|/";  // "-", "·", "|", "/"
  for (const auto& t : shipped()) {
    for (const auto& empty : t.fields) {
      for (const auto& e : t.elements.value_or(std::vector<model::StampElement>{})) {
        const auto* text = std::get_if<model::Text>(&e);
        if (!text) continue;
        std::string line = text->content;
        for (const auto& f : t.fields) {
          const std::string token = "{{" + f.key + "}}";
          const std::string value = f.key == empty.key ? "" : "x";
          for (size_t at; (at = line.find(token)) != std::string::npos;) line.replace(at, token.size(), value);
        }
        const auto first = line.find_first_not_of(" ");
        const auto last = line.find_last_not_of(" ");
        if (first == std::string::npos) continue;
        SCOPED_TRACE(t.id + " with " + empty.key + " empty: \"" + line + "\"");
        EXPECT_EQ(separators.find(line[first]), std::string::npos);
        EXPECT_EQ(separators.find(line[last]), std::string::npos);
      }
    }
  }
}

TEST(DefaultLibraryTest, WholeLibraryOnOnePage) {
  const auto templates = shipped();
  std::vector<model::SaveStamp> stamps;
  // Two columns, left to right and top to bottom in palette order; each row as tall as its
  // taller stamp, with a 44-point gap.
  double top = 750;
  for (size_t i = 0; i < templates.size(); i += 2) {
    double row_height = 0;
    for (size_t j = i; j < std::min(i + 2, templates.size()); ++j) {
      const auto t = as_placed(templates[j]);
      stamps.push_back(stamp_of(t, j == i ? 56 : 326, top - *t.height, true));
      row_height = std::max(row_height, *t.height);
    }
    top -= row_height + 44;
  }
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  pdf_engine::annotate::write_annotations(dir / "in.pdf", dir / "library.pdf", stamps);

  const fs::path out_dir = fs::path(VM_SOURCE_DIR) / "tests" / "output";
  fs::create_directories(out_dir);
  const fs::path png = out_dir / "default_library.png";
  std::string output;
  ASSERT_EQ(fixtures::run("pdftoppm -r 110 -png -singlefile " + fixtures::quote(dir / "library.pdf") +
                              " " + fixtures::quote(dir / "library"),
                          &output),
            0)
      << output;
  util::write_file_atomic(png, util::read_file(dir / "library.png"));

  // The generated looks are saved in the face the interface draws them in: Poppins Bold,
  // embedded, and their names read back as text.
  std::string structure, text;
  ASSERT_EQ(fixtures::run("qpdf --qdf --object-streams=disable " + fixtures::quote(dir / "library.pdf") +
                              " -", &structure), 0);
  EXPECT_NE(structure.find("+Poppins-Bold"), std::string::npos);
  ASSERT_EQ(fixtures::run("pdftotext -q " + fixtures::quote(dir / "library.pdf") + " -", &text), 0);
  for (const char* name : {"Copy", "Draft", "Final"}) EXPECT_NE(text.find(name), std::string::npos) << name;

  const util::Pixels picture = util::decode_image(util::read_file(png));
  EXPECT_EQ(picture.width, static_cast<int>(std::lround(612 * 110 / 72.0)));
  EXPECT_EQ(picture.height, static_cast<int>(std::lround(792 * 110 / 72.0)));
  // Every stamp left colour on the page.
  const fixtures::Raster r = fixtures::render(dir / "library.pdf", 1, {.dpi = 72});
  for (const auto& s : stamps) {
    SCOPED_TRACE(s.template_id);
    EXPECT_GT(pixels_near(r, static_cast<int>(s.x), static_cast<int>(792 - s.y - s.height),
                          static_cast<int>(s.x + s.width), static_cast<int>(792 - s.y),
                          parse(*s.color)),
              40);
  }
}

}  // namespace

// The cases the PDF writer and the interface's preview must agree on, read from the files the
// interface's tests read too (tests/shared_cases): changing an expected value fails both.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "pdf_engine/annotate/color.h"
#include "pdf_engine/annotate/fonts.h"
#include "pdf_engine/annotate/generated_look.h"
#include "pdf_engine/annotate/geometry.h"
#include "pdf_engine/annotate/placeholders.h"
#include "pdf_engine/annotate/stamp_fonts.h"
#include "pdf_engine/model/json_value.h"
#include "pdf_engine/text/font_set.h"

namespace pdf_engine::annotate {
namespace {

nlohmann::json cases_of(const char* file) {
  std::ifstream in(std::filesystem::path(VM_SOURCE_DIR) / "tests" / "shared_cases" / file);
  EXPECT_TRUE(in) << file;
  return nlohmann::json::parse(in).at("cases");
}

TEST(SharedCases, Colours) {
  const auto cases = cases_of("colors.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string text = c.at("text");
    std::optional<Color> expected;
    if (!c.at("rgb").is_null()) {
      const auto& rgb = c.at("rgb");
      expected = Color{rgb[0].get<int>() / 255.0, rgb[1].get<int>() / 255.0, rgb[2].get<int>() / 255.0};
    }
    EXPECT_EQ(parse_hex_color(text), expected) << text;
  }
}

TEST(SharedCases, Placeholders) {
  const auto cases = cases_of("placeholders.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    std::unordered_map<std::string, std::string> fields;
    for (const auto& [k, v] : c.at("fields").items()) fields[k] = v.get<std::string>();
    // The PDF always has a name; none given is the empty name.
    const std::string name = c.at("name").is_null() ? "" : c.at("name").get<std::string>();
    const std::string text = c.at("text");
    EXPECT_EQ(fill_placeholders(text, fields, name), c.at("expected").get<std::string>()) << text;
  }
}

TEST(SharedCases, FontMapping) {
  const auto cases = cases_of("font_mapping.json");
  ASSERT_FALSE(cases.empty());
  std::map<std::string, std::string> resource_of;  // base font -> resource
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump());
    std::optional<std::string> family;
    if (!c.at("family").is_null()) family = c.at("family").get<std::string>();
    // Text in WinAnsi characters: a standard font, or embedded when the face has none.
    if (c.at("standard").is_null()) {
      EXPECT_FALSE(fits_standard_font("Abc", family));
    } else {
      EXPECT_TRUE(fits_standard_font("Abc", family));
      const StandardFont f = font_for_family(family);
      EXPECT_EQ(f.base_font, c.at("standard").get<std::string>());
      EXPECT_EQ(resource_of.emplace(f.base_font, f.resource).first->second, f.resource);
    }
    // Any other text: shaped in the embedded face of the same rule.
    const text::FamilySpec spec = text::family_spec(family);
    const auto& e = c.at("embedded");
    EXPECT_EQ(spec.builtin.empty() ? spec.family : spec.builtin, e.at("face").get<std::string>());
    EXPECT_EQ(spec.style.bold, e.at("bold").get<bool>());
    EXPECT_EQ(spec.style.italic, e.at("italic").get<bool>());
  }
  // The cases reach all twelve standard fonts, each its own resource.
  EXPECT_EQ(resource_of.size(), 12u);
  std::set<std::string> resources;
  for (const auto& [base, resource] : resource_of) resources.insert(resource);
  EXPECT_EQ(resources.size(), 12u);
}

TEST(SharedCases, RotatedBounds) {
  const auto cases = cases_of("rotated_bounds.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    std::optional<double> rotation;
    if (!c.at("rotation").is_null()) rotation = c.at("rotation").get<double>();
    const Box box = stamp_bbox(c.at("width"), c.at("height"), rotation);
    const auto& want = c.at("box");
    SCOPED_TRACE(c.dump());
    EXPECT_NEAR(box.x0, want[0].get<double>(), 1e-6);
    EXPECT_NEAR(box.y0, want[1].get<double>(), 1e-6);
    EXPECT_NEAR(box.x1, want[2].get<double>(), 1e-6);
    EXPECT_NEAR(box.y1, want[3].get<double>(), 1e-6);
  }
}

TEST(SharedCases, DefaultSizes) {
  const auto cases = cases_of("default_sizes.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    model::StampTemplate t;
    t.fields.resize(c.at("fields").get<std::size_t>());
    if (!c.at("width").is_null()) t.width = c.at("width").get<double>();
    if (!c.at("height").is_null()) t.height = c.at("height").get<double>();
    const Size size = placement_size(t);
    EXPECT_EQ(size.width, c.at("expected").at("width").get<double>()) << c.dump();
    EXPECT_EQ(size.height, c.at("expected").at("height").get<double>()) << c.dump();
  }
}

// Without the keys whose value is null: the shared file lists only what is given.
model::Json given_only(model::Json v) {
  for (auto it = v.begin(); it != v.end();) {
    it = it->is_null() ? v.erase(it) : std::next(it);
  }
  return v;
}

TEST(SharedCases, GeneratedLooks) {
  const auto cases = cases_of("generated_looks.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const model::StampTemplate t = model::template_from_value(model::Json::parse(c.at("template").dump()));
    SCOPED_TRACE(t.id);
    const auto elements = generated_elements(t);
    const model::Json want = model::Json::parse(c.at("elements").dump());
    ASSERT_EQ(elements.size(), want.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // Compared as unordered objects, numbers by value.
      EXPECT_EQ(nlohmann::json::parse(given_only(model::to_value(elements[i])).dump()),
                nlohmann::json::parse(want[i].dump()))
          << i;
    }
    EXPECT_EQ(look_of(t).size(), elements.size());
  }
}

}  // namespace
}  // namespace pdf_engine::annotate

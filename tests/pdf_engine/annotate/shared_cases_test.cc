// The cases the PDF writer and the interface's preview must agree on, read from the files the
// interface's tests read too (tests/shared_cases): changing an expected value fails both.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "pdf_engine/annotate/color.h"
#include "pdf_engine/annotate/placeholders.h"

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

}  // namespace
}  // namespace pdf_engine::annotate

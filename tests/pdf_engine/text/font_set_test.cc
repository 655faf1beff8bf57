// Which installed files the standard font names are drawn with, on screen and in the PDF.
#include <gtest/gtest.h>

#include "pdf_engine/text/font_set.h"

namespace pdf_engine::text {
namespace {

TEST(FontSet, StandardNamesAreTheirUrwTwins) {
  const std::pair<const char*, const char*> cases[] = {
      {"Helvetica", "NimbusSans-Regular.otf"},     {"Helvetica-Bold", "NimbusSans-Bold.otf"},
      {"Helvetica-Oblique", "NimbusSans-Italic.otf"}, {"Courier", "NimbusMonoPS-Regular.otf"},
      {"Courier-Bold", "NimbusMonoPS-Bold.otf"},   {"Times-Roman", "NimbusRoman-Regular.otf"},
      {"Times-Bold", "NimbusRoman-Bold.otf"},
      {"Helvetica-BoldOblique", "NimbusSans-BoldItalic.otf"}, {"Times-Italic", "NimbusRoman-Italic.otf"},
      {"Times-BoldItalic", "NimbusRoman-BoldItalic.otf"},   {"Courier-Oblique", "NimbusMonoPS-Italic.otf"},
      {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic.otf"},
  };
  for (const auto& [name, file] : cases) {
    const auto found = standard_font_file(name);
    ASSERT_TRUE(found) << name;
    EXPECT_TRUE(found->path.ends_with(std::string("/") + file)) << name << ": " << found->path;
    // The PDF writer's primary face for the name is the same file.
    FontSet set;
    EXPECT_EQ(set.primary(family_spec(std::string(name)))->path(), found->path) << name;
  }
  EXPECT_FALSE(standard_font_file("Poppins-Bold"));  // built in, served with the interface
  EXPECT_FALSE(standard_font_file("Symbol"));
  EXPECT_FALSE(standard_font_file("times-italic"));  // a file name is the exact standard name
  EXPECT_FALSE(standard_font_file("Arial"));
  EXPECT_FALSE(standard_font_file("../../etc/passwd"));
}

}  // namespace
}  // namespace pdf_engine::text

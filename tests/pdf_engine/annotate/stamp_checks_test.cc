// Stamps refused before any work: unusable sizes and positions are tested with the writer;
// here the limits on how much work one save may ask for, and the picture sizes they count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_engine/annotate/picture_size.h"
#include "pdf_engine/annotate/stamp_checks.h"
#include "pdf_engine/error.h"
#include "util/base64.h"

namespace pdf_engine::annotate {
namespace {

using model::SaveStamp;

// Most significant byte first, the order PNG stores its numbers in: 7000 is 0x1B58 and becomes 00
// 00 1B 58.
std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The start of a PNG: signature and IHDR (no CRC check is needed to read the size).
std::string png_start(uint32_t w, uint32_t h) {
  // The lengths are passed explicitly because a string built from a bare literal ends at its first
  // zero byte, which would cut the five-byte tail to two. The 13 is the IHDR data length: width 4,
  // height 4, tail 5.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
         std::string("\x08\x02\x00\x00\x00", 5);
}

// The start of a JPEG: SOI, an APP0 segment, then a baseline frame header.
std::string jpeg_start(uint16_t w, uint16_t h, const char sof = '\xC0') {
  // The segment length 0x0010 counts its own two bytes, "JFIF" and the ten zeros (2 + 4 + 10 =
  // 16), so a reader skipping by length lands exactly on the frame header.
  const std::string app0 = std::string("\xFF\xE0\x00\x10", 4) + "JFIF" + std::string(10, '\0');
  std::string frame = std::string("\xFF", 1) + sof + std::string("\x00\x11\x08", 3);
  // A JPEG frame gives height before width, the reverse of PNG, each as 16 bits with the high byte
  // first.
  frame += static_cast<char>(h >> 8);
  frame += static_cast<char>(h & 0xFF);
  frame += static_cast<char>(w >> 8);
  frame += static_cast<char>(w & 0xFF);
  return std::string("\xFF\xD8", 2) + app0 + frame + std::string(10, '\0');
}

// A stamp the checks accept as it is, with its elements left unset, so each test can push a single
// quantity over its limit.
SaveStamp plain(const std::string& name = "S") {
  SaveStamp s;
  s.template_id = "x";
  s.template_name = name;
  s.width = 100;
  s.height = 50;
  return s;
}

// Even an empty list leaves the elements set, so a caller may append through the pointer
// afterwards.
SaveStamp with_elements(std::vector<model::StampElement> elements) {
  SaveStamp s = plain();
  s.elements = std::move(elements);
  return s;
}

model::Image image(const std::string& bytes) {
  model::Image i;
  i.w = 10;
  i.h = 10;
  i.src = "data:image/png;base64," + util::base64_encode(bytes);
  return i;
}

model::Text text(const std::string& content) {
  model::Text t;
  t.content = content;
  return t;
}

// The message of the refusal, or an empty string when the stamps are accepted. Another type of
// exception is not caught and fails the test.
std::string refusal(const std::vector<SaveStamp>& stamps) {
  try {
    check_stamps(stamps);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "";
}

TEST(PictureSize, ReadsPngAndJpegHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::pair<uint32_t, uint32_t>> size;
  } cases[] = {
      {"PNG", png_start(7000, 5000), {{7000, 5000}}},
      {"JPEG baseline", jpeg_start(640, 480), {{640, 480}}},
      {"JPEG progressive", jpeg_start(1, 65535, '\xC2'), {{1, 65535}}},
      {"PNG cut short", png_start(1, 1).substr(0, 20), std::nullopt},
      {"JPEG without a frame", std::string("\xFF\xD8\xFF\xD9", 4), std::nullopt},
      {"GIF", "GIF89a\x01\x00\x01\x00", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = picture_size(c.bytes);
    // Stops the test on a mismatch, so the expected size read below is present whenever a size was
    // found.
    ASSERT_EQ(got.has_value(), c.size.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->width, c.size->first) << c.name;
      EXPECT_EQ(got->height, c.size->second) << c.name;
    }
  }
  EXPECT_EQ(data_url_picture_size(image(png_start(3, 4)).src)->pixels(), 12u);
  EXPECT_FALSE(data_url_picture_size("https://example.com/a.png"));
}

TEST(StampLimits, WorkBeyondTheLimitsIsRefusedBeforeItStarts) {
  std::vector<SaveStamp> many_stamps(kMaxStampsPerSave + 1, plain());
  SaveStamp many_fields = plain("Fields");
  // The loop includes the limit itself, giving 1001 fields; the keys differ because equal ones
  // would collapse into one.
  for (size_t i = 0; i <= kMaxFieldsPerStamp; ++i) many_fields.fields["f" + std::to_string(i)] = "v";
  // One million placeholders of a 1 KB value: refused from the first 10,000 bytes counted.
  SaveStamp placeholders = with_elements({text("")});
  placeholders.template_name = "Long";
  placeholders.fields["v"] = std::string(1024, 'x');
  std::get<model::Text>((*placeholders.elements)[0]).content.reserve(5'000'000);
  for (int i = 0; i < 1'000'000; ++i) std::get<model::Text>((*placeholders.elements)[0]).content += "{{v}}";
  SaveStamp long_value = plain("Value");
  long_value.fields["note"] = std::string(kMaxTextBytes, 'n');
  // Five pictures of 49 megapixels, read from their headers only.
  SaveStamp pictures = with_elements({});
  // One such picture stays below 64 million pixels, but two already make 98 million, so only a sum
  // over the pictures refuses them.
  for (int i = 0; i < 5; ++i) pictures.elements->push_back(image(png_start(7000, 7000)));
  std::vector<SaveStamp> many_elements(
      11, with_elements(std::vector<model::StampElement>(kMaxElementsPerSave / 10, model::Rect{})));

  // Messages are compared whole, including the stamp number, which counts from 1: the stamp with
  // too many fields stands second and is reported as stamp 2.
  struct Case {
    const char* name;
    std::vector<SaveStamp> stamps;
    std::string refusal;
  } cases[] = {
      {"stamps", many_stamps,
       "Too much to stamp: 10001 stamps; at most 10000 can be placed at once"},
      {"fields", {plain(), many_fields},
       "Too much to stamp: stamp 2 (\"Fields\") has 1001 fields; at most 1000 are allowed"},
      {"placeholders", {placeholders},
       "Too much to stamp: stamp 1 (\"Long\") has a text longer than 10000 bytes"},
      {"field value", {long_value},
       "Too much to stamp: stamp 1 (\"Value\") has a text longer than 10000 bytes"},
      {"pixels", {pictures},
       "Too much to stamp: the pictures of the stamps have more than 64 million pixels together"},
      {"elements", many_elements,
       "Too much to stamp: the stamps have more than 100000 elements together"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.stamps), c.refusal) << c.name;
}

TEST(StampLimits, RealStampsAreFarBelowThem) {
  SaveStamp s = with_elements({text("{{name}} by {{who}} on {{date}}"), image(png_start(200, 150)),  // imported pictures fit 200 × 200
                               model::Rect{}});
  s.fields = {{"who", "J. Doe"}, {"date", "2026-12-15"}};
  s.template_name = "Approved";
  // Together 600 elements and 200 × 30,000 = 6 million pixels, well under both totals even with
  // the repeated picture counted each time.
  std::vector<SaveStamp> stamps(200, s);
  // Exactly at a limit is allowed.
  SaveStamp at_limit = plain("Edge");
  at_limit.fields["n"] = std::string(kMaxTextBytes - 3, 'n');  // "n: " + value
  stamps.push_back(at_limit);
  EXPECT_EQ(refusal(stamps), "");
}

}  // namespace
}  // namespace pdf_engine::annotate

// Base64 with the standard alphabet and padding; decoding refuses anything non-canonical.
#include <gtest/gtest.h>

#include "util/base64.h"

namespace util {
namespace {

TEST(Base64, EncodesTheRfcVectors) {
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes);
  }
  const std::string all_bytes = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
  }();
  EXPECT_EQ(base64_decode(base64_encode(all_bytes)), all_bytes);
  EXPECT_EQ(base64_encode("\xfb\xff"), "+/8=");
}

TEST(Base64, RefusesWhatIsNotCanonicalStandardBase64) {
  const char* bad[] = {
      "Zg",        // no padding
      "Zg=",       // short padding
      "Zh==",      // unused bits set
      "Zm9=",      // unused bits set
      "Zm 9v",     // whitespace
      "Zm9v\n",
      "Zm-_",      // URL-safe alphabet
      "Z===",      // too much padding
      "Zg==Zm9v",  // data after padding
      "=Zg=",
      "Zm=v",
  };
  for (const char* text : bad) EXPECT_EQ(base64_decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace util

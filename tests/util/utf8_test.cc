// UTF-8 validation and the lossy text form of native paths.
#include <gtest/gtest.h>

#include "util/utf8.h"

namespace util {
namespace {

TEST(Utf8, ValidatesAndReplacesInvalidSequences) {
  // Each byte of a malformed sequence becomes its own U+FFFD (ef bf bd), so the three-byte
  // surrogate gives three. Literals are split after some escapes because a following hex digit,
  // such as the f of "ft", would join the escape. Strings are std::string so that the embedded NUL
  // counts.
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"plain", true, "plain"},
      {"Gepr\xc3\xbc" "ft \xe2\x82\xac \xf0\x9f\x98\x80", true, "Gepr\xc3\xbc" "ft \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\xff" "b", false, "a\xef\xbf\xbd" "b"},
      {"\xc3", false, "\xef\xbf\xbd"},                        // truncated
      {"\xc0\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd"},        // overlong
      {"\xe0\x80\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf4\x90\x80\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // > U+10FFFF
      {std::string("nul\0inside", 10), true, std::string("nul\0inside", 10)},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(lossy_utf8(c.bytes), c.lossy) << c.bytes;
  }
  // The path need not exist; only its invalid byte is replaced.
  EXPECT_EQ(path_text(std::filesystem::path("/tmp/\xff.pdf")), "/tmp/\xef\xbf\xbd.pdf");
}

}  // namespace
}  // namespace util

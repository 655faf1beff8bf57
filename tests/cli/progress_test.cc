// The progress line's text, and how it is drawn in place around other lines.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress.h"

namespace cli {
namespace {

// Checks the progress text against a table of counts and times, then the exact characters that
// ProgressLine writes to a stream, once enabled and once disabled.
TEST(Progress, Text) {
  // No rate is shown while the count or the time is 0. For 10 of 200 in 2 s the rate is 5 files/s,
  // so the other 190 take 38 s.
  struct Case {
    std::size_t done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 200, 0, "0/200 files"},
      {0, 200, 3, "0/200 files"},
      {10, 200, 0, "10/200 files"},
      {10, 200, 2, "10/200 files, 5.0 files/s, 0:38 left"},
      {1, 3, 0.3, "1/3 files, 3.3 files/s, 0:01 left"},
      {100, 10000, 10, "100/10000 files, 10.0 files/s, 16:30 left"},
      {1, 10000, 1, "1/10000 files, 1.0 files/s, 2:46:39 left"},
      {200, 200, 8, "200/200 files, 25.0 files/s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progress_text(c.done, c.total, c.seconds), c.text) << c.done << " " << c.seconds;
  }
  EXPECT_EQ(duration_text(0), "0:00");
  // Part seconds round up, and the 60 carries over into a minute.
  EXPECT_EQ(duration_text(59.2), "1:00");
  EXPECT_EQ(duration_text(3600), "1:00:00");
}

TEST(Progress, DrawnInPlaceAroundOtherLinesOnlyWhenEnabled) {
  std::ostringstream on, off;
  ProgressLine shown(on, true, 2), hidden(off, false, 2);
  for (ProgressLine* p : {&shown, &hidden}) {
    p->print("a failure");
    p->advance();
    p->advance();
    p->finish("Stamped 2 of 2 files");
  }
  // When disabled, only print() writes anything.
  EXPECT_EQ(off.str(), "a failure\n");
  const std::string s = on.str();
  // "\r\x1b[K" goes back to the first column and clears the line, so the failure replaces the
  // progress text, which is then drawn again below it.
  EXPECT_TRUE(s.starts_with("\r\x1b[K0/2 files\r\x1b[Ka failure\n\r\x1b[K0/2 files")) << s;
  EXPECT_NE(s.find("\r\x1b[K2/2 files"), std::string::npos) << s;
  EXPECT_TRUE(s.ends_with("\r\x1b[KStamped 2 of 2 files\n")) << s;
}

}  // namespace
}  // namespace cli

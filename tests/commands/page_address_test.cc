// Page images asked for by address: the query read into a request, or refused with a reason.
#include "commands/page_address.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/error.h"

using commands::parse_page_image_query;
using pdf_engine::render::ImageFormat;

// Each address goes through query_of and then the parser, and seven fields of the result are
// compared with the row. The keys come in a different order from row to row, so the parser must
// not depend on their position.
TEST(PageImageAddress, ReadsTheQuery) {
  struct Case {
    const char* url;
    std::string path;
    uint64_t page;
    double scale;
    ImageFormat format;
    bool thumbnail;
    // These defaults let a row stop after thumbnail. Such a row expects no hiding and ticket 0,
    // which is what a query without those two keys must give.
    bool hide_own_stamps = false;
    uint64_t ticket = 0;
  };
  // The third row asks for page 18446744073709551615, the largest uint64_t, so the number must not
  // pass through a signed or floating type on its way.
  const Case cases[] = {
      {"vellumark://app/page-image?path=%2Ftmp%2Fa.pdf&page=0&scale=1", "/tmp/a.pdf", 0, 1,
       ImageFormat::Png, false},
      // The page encodes with encodeURIComponent: "+" and "%2B" are both a plus sign; UTF-8
      // bytes come back as they were; unknown keys (the version) and a fragment are ignored.
      {"vellumark://app/page-image?v=7&path=%2Fd%20%C3%A9+x%2B.pdf&page=1999&scale=1.5&format=bmp"
       "&lane=thumbnail#top",
       "/d \xC3\xA9+x+.pdf", 1999, 1.5, ImageFormat::Bmp, true},
      {"page-image?lane=page&format=png&scale=0.4&page=18446744073709551615&path=rel.pdf",
       "rel.pdf", UINT64_MAX, 0.4, ImageFormat::Png, false},
      // The window leaves out our own stamps: it shows them as placed stamps instead.
      {"page-image?path=a.pdf&page=2&scale=1&lane=thumbnail&hide=own", "a.pdf", 2, 1,
       ImageFormat::Png, true, true},
      // A thumbnail the page may withdraw by its ticket.
      {"page-image?path=a.pdf&page=3&scale=0.2&lane=thumbnail&ticket=1765870000000001", "a.pdf", 3,
       0.2, ImageFormat::Png, true, false, 1765870000000001},
  };
  for (const Case& c : cases) {
    const auto a = parse_page_image_query(commands::query_of(c.url));
    EXPECT_EQ(a.path, c.path) << c.url;
    EXPECT_EQ(a.page_index, c.page) << c.url;
    EXPECT_DOUBLE_EQ(a.scale, c.scale) << c.url;
    EXPECT_EQ(a.format, c.format) << c.url;
    EXPECT_EQ(a.thumbnail, c.thumbnail) << c.url;
    EXPECT_EQ(a.hide_own_stamps, c.hide_own_stamps) << c.url;
    EXPECT_EQ(a.ticket, c.ticket) << c.url;
  }
}

TEST(PageImageAddress, RefusesWhatIsMissingOrMalformed) {
  struct Case {
    const char* query;
    const char* reason;
  };
  // The first row lacks page and scale as well, yet the reason names the path, so a missing path
  // is reported first. An empty path counts as missing, and 1e999 is refused because it overflows
  // a double.
  const Case cases[] = {
      {"", "Missing path"},
      {"path=&page=0&scale=1", "Missing path"},
      {"path=a.pdf&scale=1", "Missing page"},
      {"path=a.pdf&page=0", "Missing scale"},
      {"path=a.pdf&page=-1&scale=1", "Invalid page: -1"},
      {"path=a.pdf&page=1.5&scale=1", "Invalid page: 1.5"},
      {"path=a.pdf&page=0&scale=x", "Invalid scale: x"},
      {"path=a.pdf&page=0&scale=1e999", "Invalid scale: 1e999"},
      {"path=a.pdf&page=0&scale=1&format=gif", "Invalid format: gif"},
      {"path=a.pdf&page=0&scale=1&lane=other", "Invalid lane: other"},
      {"path=a.pdf&page=0&scale=1&hide=all", "Invalid hide: all"},
      {"path=a%2.pdf&page=0&scale=1", "Malformed percent-encoding in path"},
      {"path=a.pdf%&page=0&scale=1", "Malformed percent-encoding in path"},
      {"path=a.pdf&page=0&scale=1&ticket=-2", "Invalid ticket: -2"},
  };
  for (const Case& c : cases) {
    try {
      parse_page_image_query(c.query);
      // Reached only when the parser returned, which is the failure for these rows. It does not
      // end the test, so the remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.query;
    } catch (const commands::CommandError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason) << c.query;
    }
  }
}

TEST(PageImageAddress, WithdrawalsListTheirTickets) {
  using commands::parse_withdraw_query;
  using Tickets = std::vector<uint64_t>;
  EXPECT_EQ(parse_withdraw_query(""), Tickets{});
  EXPECT_EQ(parse_withdraw_query("tickets="), Tickets{});
  // The braces make a list holding the one ticket 7; round brackets would make seven zeros.
  EXPECT_EQ(parse_withdraw_query("tickets=7"), Tickets{7});
  // %2C is decoded before the list is split, so an encoded comma separates tickets just as a plain
  // one does.
  EXPECT_EQ(parse_withdraw_query("v=2&tickets=1765870000000001%2C3,18446744073709551615"),
            (Tickets{1765870000000001, 3, UINT64_MAX}));
  // An empty item between two commas is refused, although a wholly empty list is accepted above.
  for (const char* bad : {"tickets=1,,2", "tickets=x", "tickets=1.5"}) {
    EXPECT_THROW(parse_withdraw_query(bad), commands::CommandError) << bad;
  }
}

// Dialog results as paths and as path text.
#include "commands/dialogs.h"

#include <gtest/gtest.h>

#include "commands/error.h"

namespace commands {
namespace {

// Checks how a dialog's answer becomes a path for file operations and a text for display. Both
// functions take the same chosen string, which may be a plain path or a local file URL; other URLs
// end in a CommandError.
TEST(DialogsTest, PathsAndLocalFileUrls) {
  struct Case {
    std::string chosen;
    std::string native;  // bytes of the path for file operations
    std::string text;    // display text
  };
  // A colon alone does not make a URL, as `notes:2024.pdf` shows. Byte FF is not valid UTF-8: the
  // native path keeps it, the text shows EF BF BD instead.
  const Case cases[] = {
      {"/tmp/in.pdf", "/tmp/in.pdf", "/tmp/in.pdf"},
      {"/tmp/odd:name.pdf", "/tmp/odd:name.pdf", "/tmp/odd:name.pdf"},
      {"notes:2024.pdf", "notes:2024.pdf", "notes:2024.pdf"},
      {"/tmp/\xff.pdf", "/tmp/\xff.pdf", "/tmp/\xef\xbf\xbd.pdf"},
      {"file:///tmp/a%20b%C3%A9.pdf", "/tmp/a b\xc3\xa9.pdf", "/tmp/a b\xc3\xa9.pdf"},
      {"file://localhost/tmp/x.json", "/tmp/x.json", "/tmp/x.json"},
      {"FILE://LocalHost/tmp/x.json", "/tmp/x.json", "/tmp/x.json"},
      {"file:/tmp/x.json", "/tmp/x.json", "/tmp/x.json"},
      {"file:///tmp/%FF.png", "/tmp/\xff.png", "/tmp/\xef\xbf\xbd.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(dialog_path(c.chosen).native(), c.native);
    EXPECT_EQ(dialog_path_text(c.chosen), c.text);
  }
}

// Covers foreign hosts and schemes, broken escapes, an encoded NUL, missing paths, queries and
// fragments.
TEST(DialogsTest, OtherUrlsAreRefused) {
  for (const char* chosen :
       {"file://server/share/x.pdf", "http://example.com/x.pdf", "smb://host/x.pdf",
        "file:///tmp/%zz.pdf", "file:///tmp/%4", "file:///tmp/a%00b", "file://", "file://localhost",
        "file:///tmp/x.pdf?query", "file:///tmp/x.pdf#frag"}) {
    SCOPED_TRACE(chosen);
    try {
      dialog_path_text(chosen);
      ADD_FAILURE() << "accepted";
    } catch (const CommandError& e) {
      EXPECT_STREQ(e.what(), "Invalid file URL");
    }
  }
}

}  // namespace
}  // namespace commands

// `vellumark info` and `vellumark render` as a user runs them: pages count from 1 on the
// command line, results on standard output or in the named file, errors on standard error.
#include <gtest/gtest.h>

#include "cli/run_vellumark.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using Result = vm_test::CliResult;
using vm_test::vellumark;

// Writes small PDFs to a temporary folder, runs the built program on them and checks its exit
// status, its messages and the size of the image it makes. The two pages differ in size, so the
// image shows which page was drawn.
TEST(CliInfoRender, InfoPrintsTheDocumentAndRenderWritesTheNamedPage) {
  fixtures::TempDir dir;
  fixtures::write_pdf(dir / "two.pdf", {{.width = 612, .height = 792}, {.width = 300, .height = 200}});
  const std::string pdf = fixtures::quote(dir / "two.pdf");

  const Result info = vellumark("info " + pdf);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\"page_count\":2"), std::string::npos) << info.out;
  // The JSON counts pages from 0, so index 1 here is the page that `--page 2` draws below.
  EXPECT_NE(info.out.find("{\"index\":1,\"width\":300.0,\"height\":200.0}"), std::string::npos)
      << info.out;

  const Result second = vellumark("render " + pdf + " --page 2 -o " + fixtures::quote(dir / "p2.png"));
  ASSERT_EQ(second.status, 0) << second.err;
  std::string size;
  ASSERT_EQ(fixtures::run("identify -format '%w %h' " + fixtures::quote(dir / "p2.png"), &size), 0);
  EXPECT_EQ(size, "300 200") << "page 2 is the 300 x 200 page";
}

TEST(CliInfoRender, APageBeyondTheEndIsNamedAsTyped) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "two.pdf", 2);
  const Result r = vellumark("render " + fixtures::quote(dir / "two.pdf") + " --page 3 -o " +
                             fixtures::quote(dir / "p3.png"));
  EXPECT_NE(r.status, 0);
  // rfind with position 0 can only match at the start, so this tests for a prefix; the reason
  // after it is left open.
  EXPECT_EQ(r.err.rfind("Failed to get page 3: ", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "p3.png"));

  const Result usage = vellumark("render " + fixtures::quote(dir / "two.pdf") + " --page 0 -o x.png");
  // Status 2 marks a mistake in the command line, found without a look at the page count.
  EXPECT_EQ(usage.status, 2) << "pages count from 1";
}

}  // namespace

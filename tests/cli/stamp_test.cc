// The command line as a user runs it: `vellumark stamp`, `--help` and `--version`.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/run_vellumark.h"
#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;

using Result = vm_test::CliResult;
using vm_test::vellumark;

const char* kStamps = R"([{"template_id":"approved","template_name":"Approved","page_index":0,
  "x":100,"y":100,"width":200,"height":80,"fields":{},
  "elements":[{"type":"rect","x":0,"y":0,"w":200,"h":80,"stroke":"#ff0000"}]}])";

std::string q(const fs::path& p) { return fixtures::quote(p); }

TEST(CliHelp, HelpAndVersion) {
  const Result help = vellumark("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("vellumark stamp --stamps STAMPS.json [--flatten] (--output OUT.pdf | "
                          "--out-dir DIR) IN.pdf..."),
            std::string::npos)
      << help.out;
  EXPECT_EQ(help.err, "");
  const Result version = vellumark("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "0.6.15\n");
}

TEST(CliStamp, WritesOneOutputOrAFolderAndPrintsThePaths) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  fixtures::write_blank_pdf(dir / "b.pdf", 1);
  fs::create_directories(dir / "out");

  const Result one = vellumark("stamp --stamps " + q(dir / "stamps.json") + " --output " +
                               q(dir / "one.pdf") + " " + q(dir / "a.pdf"));
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, (dir / "one.pdf").string() + "\n");
  EXPECT_TRUE(fixtures::qpdf_check(dir / "one.pdf"));

  const Result many = vellumark("stamp --out-dir " + q(dir / "out") + " --stamps=" +
                                q(dir / "stamps.json") + " " + q(dir / "a.pdf") + " " + q(dir / "b.pdf"));
  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(many.out, (dir / "out" / "a_stamped.pdf").string() + "\n" +
                          (dir / "out" / "b_stamped.pdf").string() + "\n");
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out" / "b_stamped.pdf"));

  const Result flat = vellumark("stamp --stamps " + q(dir / "stamps.json") + " --flatten --output " +
                                q(dir / "flat.pdf") + " " + q(dir / "a.pdf"));
  EXPECT_EQ(flat.status, 0) << flat.err;
  auto doc = fixtures::load(dir / "flat.pdf");
  QPDFObjectHandle page = doc->getAllPages().at(0);
  auto annots = page.getKey("/Annots");
  EXPECT_TRUE(!annots.isArray() || annots.getArrayNItems() == 0);

  // The input itself as the output.
  const Result self = vellumark("stamp --stamps " + q(dir / "stamps.json") + " --output " +
                                q(dir / "b.pdf") + " " + q(dir / "b.pdf"));
  EXPECT_EQ(self.status, 0) << self.err;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "b.pdf"));
}

TEST(CliStamp, ErrorsGoToStandardErrorWithNonZeroStatus) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  util::write_file_atomic(dir / "dup.json", R"([{"template_id":"a","template_id":"b"}])");
  util::write_file_atomic(dir / "not.pdf", "hello");
  fixtures::write_blank_pdf(dir / "a.pdf");
  const std::string stamps = " --stamps " + q(dir / "stamps.json");
  struct Case {
    std::string args;
    int status;
    const char* err;
  } cases[] = {
      {"stamp --output x.pdf a.pdf", 2, "Missing --stamps STAMPS.json\n"},
      {"stamp" + stamps + " " + q(dir / "a.pdf"), 2, "Missing --output OUT.pdf or --out-dir DIR\n"},
      {"stamp" + stamps + " --output a --out-dir b " + q(dir / "a.pdf"), 2, "Give either --output or --out-dir, not both\n"},
      {"stamp" + stamps + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf") + " " + q(dir / "a.pdf"), 2,
       "--output takes exactly one input PDF; use --out-dir for several\n"},
      {"stamp" + stamps + " --output " + q(dir / "o.pdf"), 2, "Missing input PDF\n"},
      {"stamp" + stamps + " --bogus " + q(dir / "a.pdf"), 2, "Unknown option: --bogus\n"},
      {"stamp --stamps", 2, "Missing value for --stamps\n"},
      {"stamp --stamps " + q(dir / "none.json") + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf"), 1,
       "Failed to read stamps: No such file or directory\n"},
      {"stamp --stamps " + q(dir / "dup.json") + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf"), 1,
       "Invalid stamps: duplicate field `template_id`\n"},
      {"stamp" + stamps + " --output " + q(dir / "o.pdf") + " " + q(dir / "not.pdf"), 1, "Failed to load PDF: "},
  };
  for (const auto& c : cases) {
    const Result r = vellumark(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.err.starts_with(c.err)) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_FALSE(fs::exists(dir / "o.pdf"));
}

}  // namespace

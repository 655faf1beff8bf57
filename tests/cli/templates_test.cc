// `vellumark templates list | export ID FILE | import FILE` over a temporary data directory.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "commands/library_test_support.h"
#include "pdf_engine/model/json.h"

namespace cli {
namespace {

using vm_test::LibraryEnv;

// What one run of the command leaves behind, with the two streams kept apart so that a test can
// tell normal output from error text.
struct Result {
  int status;
  std::string out, err;
};

// Calls cmd_templates in this process with string streams in place of the real ones, so no program
// has to be started or its output captured.
Result templates(const Args& args) {
  std::ostringstream out, err;
  const int status = cmd_templates(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CliTemplatesTest, ListExportImport) {
  LibraryEnv env(vm_test::templates_json({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
  // The saved order names only "c", so "c" comes first and the unnamed "a" and "b" follow in
  // library order.
  vm_test::write_all(env.file("stamp_order.json"), R"(["c"])");

  Result r = templates({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "c\na\nb\n");
  EXPECT_EQ(r.err, "");

  const auto file = env.root() / "b.json";
  r = templates({"export", "b", file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  auto t = pdf_engine::model::template_from_json(vm_test::read_all(file));
  EXPECT_EQ(t.name, "B");

  // The new id makes the import add a fourth template. The saved order does not name it, so "mine"
  // is listed last.
  t.id = "mine";
  t.name = "Mine";
  vm_test::write_all(file, pdf_engine::model::to_json(t, pdf_engine::model::Layout::Pretty));
  r = templates({"import", file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mine\n");
  EXPECT_EQ(templates({"list"}).out, "c\na\nb\nmine\n");
}

TEST(CliTemplatesTest, ErrorsGoToStandardErrorWithAFailingStatus) {
  LibraryEnv env(vm_test::templates_json({{"a", "A"}}));
  // This is valid JSON with an empty name, so the import gets past parsing and fails on the
  // template's own rules.
  vm_test::write_all(env.root() / "bad.json", R"({"id":"x","name":"","fields":[],"color":"#000000"})");
  struct Case {
    Args args;
    std::string err;  // exact line, or a prefix when it ends in ": "
  };
  const Case cases[] = {
      {{"export", "nope", (env.root() / "x.json").string()}, "Template 'nope' not found\n"},
      {{"export", "a", (env.root() / "no" / "dir" / "x.json").string()}, "Failed to write template: "},
      {{"import", (env.root() / "bad.json").string()},
       "The file \u201cbad.json\u201d is not a stamp template: the key \"name\" is empty\n"},
      {{"import", (env.root() / "missing.json").string()}, "Could not read \u201cmissing.json\u201d: "},
      {{}, "Usage: "},
      {{"list", "extra"}, "Usage: "},
      {{"frobnicate"}, "Usage: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Result r = templates(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Expected texts ending in ": " are compared as prefixes, because what follows is a detail
    // this test does not pin.
    if (c.err.ends_with(": ")) {
      EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
  }
  // Written only after the loop, so the cases above run with a readable library. A lone "{" is
  // cut-off JSON, and the listing must then fail instead of ignoring the file.
  vm_test::write_all(env.file("hidden_stamps.json"), "{");
  const Result r = templates({"list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Failed to parse hidden stamps: ")) << r.err;
}

}  // namespace
}  // namespace cli

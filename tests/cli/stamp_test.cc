// The command line as a user runs it: `vellumark stamp`, `--help` and `--version`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>

#include "app/product.h"
#include "cli/run_vellumark.h"
#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;

using Result = vm_test::CliResult;
using vm_test::vellumark;

// Runs the built program on PDFs and stamps files made in a temporary folder, and compares exit
// status, standard output and standard error with what a user should get. Written PDFs are then
// checked with qpdf, read for their fonts, or rendered to PNG and compared byte for byte. Most
// tests stamp with kStamps, one red rectangle on the first page; the later ones build their own
// stamps to compare two ways of asking for the same drawing. Those that set VELLUMARK_DATA_DIR
// change the environment of the test process, from which the program inherits it.
const char* kStamps = R"([{"template_id":"approved","template_name":"Approved","page_index":0,
  "x":100,"y":100,"width":200,"height":80,"fields":{},
  "elements":[{"type":"rect","x":0,"y":0,"w":200,"h":80,"stroke":"#ff0000"}]}])";

std::string q(const fs::path& p) { return fixtures::quote(p); }

TEST(CliHelp, HelpAndVersion) {
  const Result help = vellumark("--help");
  EXPECT_EQ(help.status, 0);
  // Only these pieces are looked for, so the rest of the help can be reworded. The statuses named
  // here are the ones the tests below rely on.
  for (const char* text :
       {"vellumark stamp --stamps STAMPS.json [--flatten] [--jobs N] [--json] (--output OUT.pdf | "
        "--out-dir DIR) IN.pdf...",
        "--jobs N, -j N", "--json", "Exit status: 0", "1 failure", "2 usage error"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  }
  EXPECT_EQ(help.err, "");
  const Result version = vellumark("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(VM_PRODUCT_VERSION) + "\n");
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

  // The options come in another order here and --stamps is joined to its value by "=", so both
  // spellings are covered.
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
  // Flattening turns the stamp into page content, so no annotation may remain: the key is either
  // missing or an empty array.
  EXPECT_TRUE(!annots.isArray() || annots.getArrayNItems() == 0);

  // The input itself as the output.
  const Result self = vellumark("stamp --stamps " + q(dir / "stamps.json") + " --output " +
                                q(dir / "b.pdf") + " " + q(dir / "b.pdf"));
  // The output replaces the file that was read, so the input must have been read in full before it
  // is overwritten.
  EXPECT_EQ(self.status, 0) << self.err;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "b.pdf"));
}

TEST(CliStamp, ErrorsGoToStandardErrorWithNonZeroStatus) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  // Many JSON readers quietly keep the last of two equal keys; here the file has to be refused.
  util::write_file_atomic(dir / "dup.json", R"([{"template_id":"a","template_id":"b"}])");
  // Past the limit of stamps per save, followed by text that is not JSON: refused where the
  // limit is passed, before the rest is read.
  std::string many = "[";
  // The loop includes 10'000, which makes 10,001 stamps, one more than the limit.
  for (int i = 0; i <= 10'000; ++i) many += "{},";
  util::write_file_atomic(dir / "many.json", many + " not JSON");
  // A folder can be opened but not read as a file, which gives another system error than a missing
  // file does.
  fs::create_directories(dir / "folder.json");
  util::write_file_atomic(dir / "not.pdf", "hello");
  fixtures::write_blank_pdf(dir / "a.pdf");
  const std::string stamps = " --stamps " + q(dir / "stamps.json");
  // `err` is only the start of the message, because the reason after "Failed to load PDF: " is not
  // fixed. Status 2 stands for a wrong command line, 1 for a run that failed.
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
      {"stamp" + stamps + " --jobs 0 --out-dir " + q(dir.path()) + " " + q(dir / "a.pdf"), 2,
       "Invalid value for --jobs: 0 (a whole number from 1 to 1024)\n"},
      {"stamp" + stamps + " -j=two --out-dir " + q(dir.path()) + " " + q(dir / "a.pdf"), 2,
       "Invalid value for -j: two (a whole number from 1 to 1024)\n"},
      {"stamp" + stamps + " --out-dir " + q(dir.path()) + " " + q(dir / "a.pdf") + " --jobs", 2,
       "Missing value for --jobs\n"},
      {"stamp --stamps " + q(dir / "none.json") + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf"), 1,
       "Failed to read stamps: No such file or directory\n"},
      {"stamp --stamps " + q(dir / "dup.json") + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf"), 1,
       "Invalid stamps: duplicate field `template_id`\n"},
      {"stamp --stamps " + q(dir / "many.json") + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf"), 1,
       "Too much to stamp: more than 10000 stamps; at most 10000 can be placed at once\n"},
      {"stamp --stamps " + q(dir / "folder.json") + " --output " + q(dir / "o.pdf") + " " + q(dir / "a.pdf"), 1,
       "Failed to read stamps: Is a directory\n"},
      {"stamp" + stamps + " --output " + q(dir / "o.pdf") + " " + q(dir / "not.pdf"), 1, "Failed to load PDF: "},
  };
  for (const auto& c : cases) {
    const Result r = vellumark(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.err.starts_with(c.err)) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // The cases share this output path, so one check at the end shows that none of them left a file
  // behind.
  EXPECT_FALSE(fs::exists(dir / "o.pdf"));
}

// --out-dir makes a missing folder (with its parents); one that cannot be made is named.
TEST(CliStamp, OutDirIsCreatedWhenMissing) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  fixtures::write_blank_pdf(dir / "a.pdf");
  // A regular file where a folder is needed, so no folder can be made below it, whatever the
  // user's rights.
  util::write_file_atomic(dir / "file", "not a folder");
  const std::string stamps = "stamp --stamps " + q(dir / "stamps.json");
  const Result made = vellumark(stamps + " --out-dir " + q(dir / "new" / "deeper") + " " + q(dir / "a.pdf"));
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "new" / "deeper" / "a_stamped.pdf"));
  const Result blocked = vellumark(stamps + " --out-dir " + q(dir / "file" / "sub") + " " + q(dir / "a.pdf"));
  EXPECT_EQ(blocked.status, 1);
  EXPECT_TRUE(blocked.err.starts_with("Failed to create folder " + (dir / "file" / "sub").string() + ": "))
      << blocked.err;
}

// A batch of five, the third not a PDF: every other input is written, results come in the
// order of the inputs whatever the number of jobs, and the outputs are the same bytes.
TEST(CliStamp, ManyJobsReportEveryInputInOrderAndWriteTheSameBytes) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  std::string inputs;
  for (int i = 0; i < 5; ++i) {
    const fs::path p = dir / ("in" + std::to_string(i) + ".pdf");
    if (i == 2) {
      util::write_file_atomic(p, "hello");
    } else {
      // The good inputs have 1, 2, 4 and 5 pages, so outputs written under each other's names
      // would differ between the runs.
      fixtures::write_blank_pdf(p, 1 + i);
    }
    inputs += " " + q(p);
  }
  std::string reference_lines;
  // One job has to come first: its folder out1 is what the run with four jobs is compared with. In
  // the first round the files are compared with themselves.
  for (const char* jobs : {"1", "4"}) {
    const fs::path out = dir / (std::string("out") + jobs);
    fs::create_directories(out);
    const Result r = vellumark("stamp --stamps " + q(dir / "stamps.json") + " --out-dir " +
                               q(out) + " --jobs " + jobs + inputs);
    // One failed input is enough for status 1, though the other four are written.
    EXPECT_EQ(r.status, 1) << jobs;
    std::string expected;
    for (int i : {0, 1, 3, 4}) expected += (out / ("in" + std::to_string(i) + "_stamped.pdf")).string() + "\n";
    EXPECT_EQ(r.out, expected) << jobs;
    EXPECT_TRUE(r.err.starts_with((dir / "in2.pdf").string() + ": Failed to load PDF: ")) << r.err;
    // Exactly one line feed means that in2.pdf is the only input reported and that no progress
    // text is mixed in.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    for (int i : {0, 1, 3, 4}) {
      const std::string name = "in" + std::to_string(i) + "_stamped.pdf";
      EXPECT_TRUE(fixtures::qpdf_check(out / name)) << name;
      EXPECT_EQ(util::read_file(out / name), util::read_file(dir / "out1" / name)) << name;
    }
  }
}

TEST(CliStamp, JsonPrintsOneRecordPerInput) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  fixtures::write_blank_pdf(dir / "a.pdf");
  util::write_file_atomic(dir / "b.pdf", "hello");
  fs::create_directories(dir / "out");
  const std::string stamps = "stamp --json --stamps " + q(dir / "stamps.json");
  struct Case {
    std::string args;
    int status;
    std::vector<std::pair<std::string, bool>> records;  // input, written
  } cases[] = {
      {" --out-dir " + q(dir / "out") + " " + q(dir / "a.pdf") + " " + q(dir / "b.pdf"), 1,
       {{"a.pdf", true}, {"b.pdf", false}}},
      {" --out-dir " + q(dir / "out") + " -j 2 " + q(dir / "a.pdf"), 0, {{"a.pdf", true}}},
      {" --output " + q(dir / "one.pdf") + " " + q(dir / "a.pdf"), 0, {{"a.pdf", true}}},
  };
  for (const auto& c : cases) {
    const Result r = vellumark(stamps + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    std::istringstream lines(r.out);
    std::string line;
    for (const auto& [input, written] : c.records) {
      ASSERT_TRUE(std::getline(lines, line)) << r.out;
      // The order of the fields is checked on the raw text, because nlohmann::json sorts the keys
      // when it parses. That is also why the list below is in alphabetical order.
      EXPECT_TRUE(line.starts_with("{\"input\":")) << line;
      const auto j = nlohmann::json::parse(line);
      std::vector<std::string> keys;
      for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
      EXPECT_EQ(keys, (std::vector<std::string>{"error", "input", "notices", "output", "status"}));
      EXPECT_EQ(j["input"], (dir / input).string());
      EXPECT_EQ(j["status"], written ? "ok" : "failed") << line;
      // The field is present either way: null for a written file, and the message for a failed
      // one.
      EXPECT_EQ(j["error"].is_null(), written) << line;
      if (!written) {
        EXPECT_TRUE(j["error"].get<std::string>().starts_with("Failed to load PDF: ")) << line;
      }
      // A failed record still names the output it would have had, and no file may exist there.
      EXPECT_EQ(fs::exists(j["output"].get<std::string>()), written) << line;
    }
    // No further line may follow, so there is no summary or second record after the last input.
    EXPECT_FALSE(std::getline(lines, line)) << r.out;
  }
}

// The progress line appears only when standard error is a terminal (`script` gives the
// command a pseudo-terminal), and ends as a summary.
TEST(CliStamp, ProgressLineOnlyOnATerminal) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  fixtures::write_blank_pdf(dir / "a.pdf");
  fixtures::write_blank_pdf(dir / "b.pdf");
  const std::string args = "stamp --stamps " + q(dir / "stamps.json") + " --out-dir " +
                           q(dir.path()) + " " + q(dir / "a.pdf") + " " + q(dir / "b.pdf");
  const Result piped = vellumark(args);
  EXPECT_EQ(piped.status, 0);
  // Standard error goes to a file in this run, so not even an empty progress line may appear.
  EXPECT_EQ(piped.err, "");

  std::string shown;
  // The written paths are sent to /dev/null, so that what reaches the terminal is the progress
  // line alone.
  const std::string command = fixtures::quote(VM_VELLUMARK_EXE) + " " + args + " >/dev/null";
  // The arguments were quoted once for the shell that `script` starts; quoting the whole command
  // again makes it one word for the outer shell. `-e` passes on the command's exit status, and the
  // last argument is the file for the recording.
  ASSERT_EQ(fixtures::run("script -qec " + fixtures::quote(command) + " /dev/null", &shown), 0)
      << shown;
  EXPECT_NE(shown.find("\r\x1b[K2/2 files, "), std::string::npos) << shown;
  EXPECT_NE(shown.find("Stamped 2 of 2 files in "), std::string::npos) << shown;
}

TEST(CliStamp, SkippedStampsAndLeftOutImagesAreToldAndASkippedStampFailsTheRun) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  // The image is named by a web address, not held in the file as a data URL. The image is dropped
  // but the stamp is still placed, so this alone leaves the status at 0.
  const std::string image_stamp = R"({"template_id":"sig","template_name":"Signed","page_index":0,
    "x":10,"y":10,"width":50,"height":50,"fields":{},
    "elements":[{"type":"image","x":0,"y":0,"w":50,"h":50,"src":"https://example.com/x.png"}]})";
  // page_index counts from 0, so 4 is reported as page 5, which a PDF of 2 pages does not have.
  const std::string far_stamp = R"({"template_id":"approved","template_name":"Approved",
    "page_index":4,"x":10,"y":10,"width":50,"height":50,"fields":{}})";
  struct Case {
    std::string stamps;
    int status;
    std::vector<std::string> told;  // lines on standard error, after "OUTPUT: "
  } cases[] = {
      {"[" + image_stamp + "]", 0,
       {"An image of stamp \"Signed\" was left out: its source is not a data URL"}},
      {"[" + image_stamp + "," + far_stamp + "]", 1,
       {"An image of stamp \"Signed\" was left out: its source is not a data URL",
        "Stamp 2 (\"Approved\") was not added: page 5 does not exist (the document has 2 pages)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamps);
    util::write_file_atomic(dir / "stamps.json", c.stamps);
    // The messages must be the same for a single output, a flattened one and a folder. "
    // --out-dir" only selects the third form; its path is added below.
    for (const char* mode : {"", " --flatten", " --out-dir"}) {
      SCOPED_TRACE(mode);
      // Removes the output of the previous round, so a file left over from it cannot pass the
      // check for this one.
      fs::remove_all(dir / "out");
      fs::create_directories(dir / "out");
      const bool batch = std::string(mode) == " --out-dir";
      const fs::path output = batch ? dir / "out" / "a_stamped.pdf" : dir / "out" / "o.pdf";
      const Result r =
          vellumark("stamp --stamps " + q(dir / "stamps.json") +
                    (batch ? " --out-dir " + q(dir / "out") : std::string(mode) + " --output " + q(output)) +
                    " " + q(dir / "a.pdf"));
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(r.out, output.string() + "\n");  // written all the same
      std::string expected;
      for (const auto& line : c.told) expected += output.string() + ": " + line + "\n";
      // Compared in full, so the notices must come in the order of the stamps with nothing else
      // between them, each led by the output it concerns.
      EXPECT_EQ(r.err, expected);
      EXPECT_TRUE(fixtures::qpdf_check(output));
    }
  }
}

TEST(CliStamp, InputsWithTheSameOutputNameAreRefusedBeforeAnythingIsWritten) {
  fixtures::TempDir dir;
  util::write_file_atomic(dir / "stamps.json", kStamps);
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "out");
  // This input clashes with nothing and comes first. Had the program looked for clashes only as it
  // went along, first_stamped.pdf would already be in the folder when x.pdf is refused.
  fixtures::write_blank_pdf(dir / "first.pdf");
  fixtures::write_blank_pdf(dir / "a" / "x.pdf");
  fixtures::write_blank_pdf(dir / "b" / "x.pdf");
  const Result r = vellumark("stamp --stamps " + q(dir / "stamps.json") + " --out-dir " +
                             q(dir / "out") + " " + q(dir / "first.pdf") + " " +
                             q(dir / "a" / "x.pdf") + " " + q(dir / "b" / "x.pdf"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Two inputs would be written to the same output " +
                       (dir / "out" / "x_stamped.pdf").string() + ": " +
                       (dir / "a" / "x.pdf").string() + " and " + (dir / "b" / "x.pdf").string() +
                       "; nothing was written\n");
  // The folder stays empty although one of the three inputs could have been written.
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace

namespace {

// A stamp of a template that has no drawing of its own ("copy" in the default library), as a
// stamps file gives it: no elements. `elements`: the drawing to give it instead (JSON), or "".
std::string copy_stamp(const std::string& elements) {
  // The object is left open here so that `elements` can be added before the closing brace.
  std::string s = R"([{"template_id":"copy","template_name":"Copy","page_index":0,"x":60,"y":300,
    "width":200,"height":40,"fields":{},"color":"#8080b3")";
  // An empty string leaves the key out altogether, which is not the same as giving an empty array
  // or null.
  if (!elements.empty()) s += ",\"elements\":" + elements;
  return s + "}]";
}

// The page rendered by PDFium at 2 pixels per point, as PNG bytes.
std::string rendered(const fs::path& pdf, const fs::path& png) {
  // The command line counts pages from 1, so this is the page that page_index 0 stamps.
  const Result r = vellumark("render " + q(pdf) + " --page 1 --scale 2 -o " + q(png));
  EXPECT_EQ(r.status, 0) << r.err;
  return util::read_file(png);
}

}  // namespace

// `vellumark stamp` of a template without elements draws what the palette shows: the drawing
// the interface generates for it (held to the same rule by tests/shared_cases/generated_looks.json,
// whose "copy" case is what the palette draws), pixel for pixel.
TEST(CliStamp, ATemplateWithoutElementsIsDrawnAsThePaletteShowsIt) {
  fixtures::TempDir dir;
  std::ifstream in(fs::path(VM_SOURCE_DIR) / "tests" / "shared_cases" / "generated_looks.json");
  const auto looks = nlohmann::json::parse(in).at("cases");
  const auto copy = std::find_if(looks.begin(), looks.end(),
                                 [](const auto& c) { return c.at("template").at("id") == "copy"; });
  // Has to stop the test here, as `copy` is dereferenced below.
  ASSERT_NE(copy, looks.end());
  // The shipped "Copy" is such a template, of that colour.
  std::ifstream library(fs::path(VM_SOURCE_DIR) / "templates" / "default_stamps.json");
  bool shipped_without_elements = false;
  for (const auto& t : nlohmann::json::parse(library)) {
    if (t.at("id") == "copy") {
      // The colour must be the one copy_stamp writes. If the shipped template got elements or
      // another colour, the comparison below would no longer be about what users have.
      shipped_without_elements = t.at("elements").is_null() && t.at("color") == "#8080b3";
    }
  }
  ASSERT_TRUE(shipped_without_elements);

  fixtures::write_blank_pdf(dir / "a.pdf", 1);
  util::write_file_atomic(dir / "bare.json", copy_stamp(""));
  util::write_file_atomic(dir / "drawn.json", copy_stamp(copy->at("elements").dump()));
  // A library of its own: the shipped templates only.
  setenv("VELLUMARK_DATA_DIR", (dir / "data").c_str(), 1);
  // Both files describe the same stamp at the same place; "drawn" spells out the elements, while
  // "bare" leaves the program to generate them.
  for (const char* name : {"bare", "drawn"}) {
    const Result r = vellumark("stamp --stamps " + q(dir / (std::string(name) + ".json")) +
                               " --output " + q(dir / (std::string(name) + ".pdf")) + " " +
                               q(dir / "a.pdf"));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string blank = rendered(dir / "a.pdf", dir / "blank.png");
  const std::string bare = rendered(dir / "bare.pdf", dir / "bare.png");
  const std::string drawn = rendered(dir / "drawn.pdf", dir / "drawn.png");
  // Without this check, two runs that both drew nothing would give equal images and the comparison
  // below would pass.
  ASSERT_NE(drawn, blank) << "the drawn stamp shows on the page";
  // Both images come from the same renderer at the same scale, so equal pixels give equal PNG
  // bytes and no image has to be decoded.
  EXPECT_EQ(bare, drawn) << "pixels differ: compare bare.png and drawn.png in " << dir.path();
}

namespace {

// A stamps file with one stamp per family, one below the other, each holding `text` in its
// family (a null family: none given), stamped onto a.pdf in `dir` as NAME.pdf.
fs::path stamp_texts_in(const fixtures::TempDir& dir, const std::vector<nlohmann::json>& families,
                        const std::string& text, const std::string& name) {
  nlohmann::json stamps = nlohmann::json::array();
  for (std::size_t i = 0; i < families.size(); ++i) {
    nlohmann::json element = {{"type", "text"},   {"x", 4},          {"y", 4},
                              {"content", text}, {"fontSize", 20}, {"color", "#000000"}};
    // Leaving the key out is how a stamps file says that no family was chosen; a null value would
    // be another input.
    if (!families[i].is_null()) element["fontFamily"] = families[i];
    // Rows start 27 points apart and are 26 high, so they never overlap: the first covers 20 to
    // 46, the second 47 to 73.
    stamps.push_back({{"template_id", "t"}, {"template_name", "T"}, {"page_index", 0}, {"x", 40},
                      {"y", 20 + 27 * static_cast<double>(i)}, {"width", 240}, {"height", 26},
                      {"fields", nlohmann::json::object()},
                      {"elements", nlohmann::json::array({element})}});
  }
  util::write_file_atomic(dir / (name + ".json"), stamps.dump());
  // The caller must have written a.pdf in `dir` beforehand. The JSON and the PDF share `name`, so
  // two calls with different names do not overwrite each other.
  const Result r = vellumark("stamp --stamps " + q(dir / (name + ".json")) + " --output " +
                             q(dir / (name + ".pdf")) + " " + q(dir / "a.pdf"));
  EXPECT_EQ(r.status, 0) << r.err;
  return dir / (name + ".pdf");
}

// The /BaseFont of every font the file holds.
std::set<std::string> base_fonts(const fs::path& pdf) {
  QPDF doc;
  doc.processFile(pdf.c_str());
  std::set<std::string> names;
  // Goes through the objects of the file instead of the page's resources, so fonts that only the
  // appearance of an annotation uses are found too.
  for (auto& o : doc.getAllObjects()) {
    // Some fonts, such as Type 3 ones, have no /BaseFont, so it is tested before it is read. The
    // set keeps a name once, however many objects carry it.
    if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/Font") && o.getKey("/BaseFont").isName()) {
      names.insert(o.getKey("/BaseFont").getName());
    }
  }
  return names;
}

}  // namespace

// Every family name of tests/shared_cases/font_mapping.json (the rule the preview follows too)
// is drawn in the saved PDF as the rule says: text the standard fonts can show in the standard
// font it names there, pixel for pixel as that font's own name draws it; other text in the
// embedded face of that weight and slant.
TEST(CliStamp, FontFamiliesAreDrawnAsTheSharedRuleSays) {
  fixtures::TempDir dir;
  std::ifstream in(fs::path(VM_SOURCE_DIR) / "tests" / "shared_cases" / "font_mapping.json");
  const auto cases = nlohmann::json::parse(in).at("cases");
  fixtures::write_blank_pdf(dir / "a.pdf", 1);
  setenv("VELLUMARK_DATA_DIR", (dir / "data").c_str(), 1);

  // families and standards run in step: the same index belongs to the same case, so the two PDFs
  // made from them have matching rows. all_families also holds the cases that have no standard
  // font.
  std::vector<nlohmann::json> families, standards, all_families;
  std::set<std::string> want_standard, want_embedded;
  for (const auto& c : cases) {
    all_families.push_back(c.at("family"));
    const auto& e = c.at("embedded");
    std::string face = e.at("face");  // as the face file names itself: "NimbusRoman-BoldItalic"
    // Poppins names are taken as they stand. For the others the spaces go and the style is
    // appended: "Nimbus Roman", bold and italic, becomes "NimbusRoman-BoldItalic", and with
    // neither flag it ends in "-Regular".
    if (!face.starts_with("Poppins")) {
      face.erase(std::remove(face.begin(), face.end(), ' '), face.end());
      const bool bold = e.at("bold"), italic = e.at("italic");
      face += std::string("-") + (bold ? "Bold" : "") + (italic ? "Italic" : "") +
              (bold || italic ? "" : "Regular");
    }
    want_embedded.insert(face);
    // Such a family counts only for the embedded faces, which the last part of the test looks at.
    if (c.at("standard").is_null()) continue;
    families.push_back(c.at("family"));
    standards.push_back(c.at("standard"));
    // QPDF returns names with their leading slash, so it is added here to make the sets
    // comparable.
    want_standard.insert("/" + c.at("standard").get<std::string>());
  }
  // Families that share a font count once. The table has to reach 12 different fonts, or the
  // comparisons below would cover fewer than they seem to.
  ASSERT_EQ(want_standard.size(), 12u);

  // The text has only characters that the standard fonts can show, so no embedded font may turn up
  // in this file. The second file names the standard fonts themselves, in the same rows.
  const fs::path by_family = stamp_texts_in(dir, families, "Affirm 42", "by_family");
  const fs::path by_standard = stamp_texts_in(dir, standards, "Affirm 42", "by_standard");
  // Equality works both ways: no font of the rule may be missing, and none beyond it may be
  // present.
  EXPECT_EQ(base_fonts(by_family), want_standard);
  const std::string family_png = rendered(by_family, dir / "by_family.png");
  // Guards the next comparison, which two pages without any text would also pass.
  EXPECT_NE(family_png, rendered(dir / "a.pdf", dir / "blank.png"));
  EXPECT_EQ(family_png, rendered(by_standard, dir / "by_standard.png"))
      << "compare by_family.png and by_standard.png in " << dir.path();

  // "Ω" is not in the standard fonts' encoding: shaped, in the embedded faces.
  const auto embedded = base_fonts(stamp_texts_in(dir, all_families, "\u03a9 Affirm", "shaped"));
  for (const std::string& face : want_embedded) {
    // An embedded subset is named with a tag and a plus sign before the face, as in
    // "ABCDEF+NimbusRoman-BoldItalic". Including the "+" makes the whole face name match, not just
    // the end of a longer one.
    EXPECT_TRUE(std::any_of(embedded.begin(), embedded.end(),
                            [&](const std::string& f) { return f.ends_with("+" + face); }))
        << face << " is not among the embedded fonts";
  }
}

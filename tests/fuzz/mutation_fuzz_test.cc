// Seeded mutation fuzzing of the engine's inputs: damaged PDFs and hostile stamps files.
//
// Small fixtures are mutated (bits flipped, bytes overwritten, ranges cut, repeated or moved,
// numbers replaced, the file cut short) by a fixed-seed generator, so every run tries the same
// cases. Each mutant goes through saving and flattening, which must either refuse it with an
// error text (leaving the target as it was and no temporary file) or write a file that opens
// with every page a page and as many pages as were read. A mutated stamps file must either be
// refused when read or be refused or written by the engine; nothing may crash or hang.
//
// VM_FUZZ_CASES (default 40 per fixture) sets the number of mutants; VM_FUZZ_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/error.h"
#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using pdf_engine::model::SaveStamp;

unsigned long env_number(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

// One random change to `bytes`.
void mutate(std::string& bytes, std::mt19937& rng) {
  if (bytes.empty()) {
    bytes = "%PDF-1.4\n";
    return;
  }
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const size_t at = pick(bytes.size());
  switch (pick(7)) {
    case 0:  // one bit
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8)));
      break;
    case 1:  // a few random bytes
      for (size_t i = at; i < std::min(bytes.size(), at + 1 + pick(8)); ++i) {
        bytes[i] = static_cast<char>(pick(256));
      }
      break;
    case 2:  // a range cut out
      bytes.erase(at, 1 + pick(64));
      break;
    case 3:  // a range repeated
      bytes.insert(at, bytes.substr(at, 1 + pick(64)));
      break;
    case 4: {  // a digit changed (offsets, lengths, object numbers, counts)
      for (size_t i = at; i < bytes.size(); ++i) {
        if (bytes[i] >= '0' && bytes[i] <= '9') {
          bytes[i] = static_cast<char>('0' + pick(10));
          break;
        }
      }
      break;
    }
    case 5:  // cut short
      bytes.resize(at);
      break;
    default: {  // a structural token inserted
      static const char* tokens[] = {"[", "]", "<<", ">>", "null", " 0 R", "(", ")", "/Kids",
                                     "/Rotate 135", "-1", "99999999999", "stream\n", "endobj"};
      bytes.insert(at, tokens[pick(std::size(tokens))]);
      break;
    }
  }
}

std::vector<SaveStamp> fixture_stamps() {
  return pdf_engine::model::save_stamps_from_json(R"([
    {"template_id":"approved","template_name":"Approved","page_index":0,"x":50,"y":60,
     "width":200,"height":80,"fields":{"who":"J. Doe"},"rotation":15,
     "elements":[{"type":"rect","x":0,"y":0,"w":200,"h":80,"stroke":"#ff0000","cornerRadius":6},
                 {"type":"text","x":10,"y":10,"content":"{{name}} by {{who}}","fontSize":14},
                 {"type":"path","d":"M 0 0 L 20 20 Z","stroke":"#00ff00"},
                 {"type":"ellipse","cx":100,"cy":40,"rx":30,"ry":10,"fill":"#0000ff"}]},
    {"template_id":"paid","template_name":"Paid","page_index":1,"x":10,"y":10,
     "width":100,"height":40,"fields":{}}])");
}

// Counts of the outcomes, for the figures.
struct Tally {
  int cases = 0, refused = 0, written = 0;
};

// Runs one source through both write paths and checks the outcome.
void check_pdf(const fs::path& dir, const std::string& source_bytes,
               const std::vector<SaveStamp>& stamps, Tally& tally) {
  util::write_file_atomic(dir / "in.pdf", source_bytes);
  size_t readable_pages = 0;
  try {
    auto doc = pdf_engine::document::load_document(dir / "in.pdf");
    readable_pages = doc->getAllPages().size();
  } catch (const pdf_engine::EngineError&) {
  }
  for (bool flatten : {false, true}) {
    ++tally.cases;
    util::write_file_atomic(dir / "out.pdf", "old");
    try {
      if (flatten) {
        pdf_engine::flatten::flatten_and_save(dir / "in.pdf", dir / "out.pdf", stamps);
      } else {
        pdf_engine::annotate::write_annotations(dir / "in.pdf", dir / "out.pdf", stamps);
      }
    } catch (const pdf_engine::EngineError& e) {
      ++tally.refused;
      ASSERT_NE(std::string(e.what()).find(": "), std::string::npos) << e.what();
      ASSERT_EQ(util::read_file(dir / "out.pdf"), "old") << e.what();
      continue;
    }
    ++tally.written;
    // Written: it opens, every page is a page, no page was lost.
    std::unique_ptr<QPDF> out;
    ASSERT_NO_THROW(out = fixtures::load(dir / "out.pdf"));
    const auto pages = out->getAllPages();
    ASSERT_EQ(pages.size(), readable_pages);
    for (auto page : pages) ASSERT_TRUE(page.isDictionary());
  }
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  ASSERT_EQ(files, 2u) << "a temporary file was left";
}

TEST(MutationFuzz, DamagedPdfsAreRefusedOrWrittenWhole) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "work");
  // Fixtures: plain pages; a turned page with a crop box, content and annotations; the same
  // with a cross-reference stream and object streams.
  fixtures::write_blank_pdf(dir / "blank.pdf", 2);
  fixtures::PageSpec turned;
  turned.rotate = 90;
  turned.crop_box = "[20 20 500 700]";
  turned.content = "0 0 1 rg 100 100 200 200 re f";
  turned.existing_annotations = 1;
  fixtures::write_pdf(dir / "turned.pdf", {turned, fixtures::PageSpec{}});
  ASSERT_EQ(fixtures::run("qpdf --object-streams=generate " + fixtures::quote(dir / "turned.pdf") +
                          " " + fixtures::quote(dir / "streams.pdf")),
            0);
  const auto stamps = fixture_stamps();
  const unsigned long cases = env_number("VM_FUZZ_CASES", 40);
  std::mt19937 rng(static_cast<unsigned>(env_number("VM_FUZZ_SEED", 20261215)));
  Tally tally;
  for (const char* name : {"blank.pdf", "turned.pdf", "streams.pdf"}) {
    const std::string original = util::read_file(dir / name);
    for (unsigned long i = 0; i < cases; ++i) {
      std::string bytes = original;
      const int changes = 1 + static_cast<int>(rng() % 4);
      for (int c = 0; c < changes; ++c) mutate(bytes, rng);
      SCOPED_TRACE(std::string(name) + " mutant " + std::to_string(i));
      check_pdf(dir / "work", bytes, stamps, tally);
      if (HasFatalFailure()) {
        util::write_file_atomic(dir.path().parent_path() / "vm-fuzz-failure.pdf", bytes);
        return;
      }
    }
  }
  RecordProperty("cases", tally.cases);
  RecordProperty("refused", tally.refused);
  RecordProperty("written", tally.written);
  std::printf("PDF mutants: %d writes, %d refused, %d written\n", tally.cases, tally.refused,
              tally.written);
  EXPECT_GT(tally.written, 0);
  EXPECT_GT(tally.refused, 0);
}

TEST(MutationFuzz, HostileStampsFilesAreRefusedOrWritten) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf", 2);
  const std::string original = R"([
    {"template_id":"approved","template_name":"Approved","page_index":0,"x":50,"y":60,
     "width":200,"height":80,"fields":{"who":"J. Doe"},"rotation":15,"color":"#ff0000",
     "elements":[{"type":"rect","x":0,"y":0,"w":200,"h":80,"stroke":"#ff0000","cornerRadius":6},
                 {"type":"text","x":10,"y":10,"content":"{{name}} by {{who}}","fontSize":14},
                 {"type":"line","x1":0,"y1":0,"x2":200,"y2":80,"strokeWidth":2},
                 {"type":"path","d":"M 0 0 L 20 20 C 1 2 3 4 5 6 Z","stroke":"#00ff00"},
                 {"type":"image","x":0,"y":0,"w":10,"h":10,"src":"data:image/png;base64,iVBORw0KGgo="},
                 {"type":"ellipse","cx":100,"cy":40,"rx":30,"ry":10,"fill":"#0000ff","opacity":0.5}]}])";
  const unsigned long cases = env_number("VM_FUZZ_CASES", 40) * 3;
  std::mt19937 rng(static_cast<unsigned>(env_number("VM_FUZZ_SEED", 20261215)));
  int parsed = 0, refused_reading = 0, refused_writing = 0, written = 0;
  for (unsigned long i = 0; i < cases; ++i) {
    std::string text = original;
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int c = 0; c < changes; ++c) mutate(text, rng);
    SCOPED_TRACE("stamps mutant " + std::to_string(i) + ": " + text);
    std::vector<SaveStamp> stamps;
    try {
      stamps = pdf_engine::model::save_stamps_from_json(text);
    } catch (const std::exception&) {
      ++refused_reading;
      continue;
    }
    ++parsed;
    try {
      pdf_engine::annotate::write_annotations(dir / "in.pdf", dir / "out.pdf", stamps);
      ++written;
      ASSERT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
    } catch (const pdf_engine::EngineError&) {
      ++refused_writing;
    }
  }
  std::printf("stamps mutants: %lu, %d refused when read, %d parsed (%d refused, %d written)\n",
              cases, refused_reading, parsed, refused_writing, written);
  EXPECT_GT(written, 0);
}

}  // namespace

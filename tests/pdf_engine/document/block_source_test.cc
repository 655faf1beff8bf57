// The reader's block-cached file input answers exactly as the reader's own memory input does
// on the same bytes, and a document larger than what is read whole loads through it.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/document/block_source.h"
#include "pdf_engine/document/document_io.h"
#include "util/block_file.h"

namespace pdf_engine::document {
namespace {

constexpr size_t kBlock = util::BlockFile::kBlockSize;

// Three and a half blocks of text with line ends of every kind, some of them across a block's
// edge.
std::string sample_bytes() {
  std::string s;
  for (int i = 0; s.size() < 3 * kBlock + kBlock / 2; ++i) {
    s += "line " + std::to_string(i);
    s += (i % 3 == 0) ? "\n" : (i % 3 == 1) ? "\r\n" : "\r\r\n\n";
  }
  s[kBlock - 1] = '\r';
  s[kBlock] = '\n';
  s[2 * kBlock - 1] = 'x';
  s[2 * kBlock] = '\n';
  return s;
}

TEST(BlockInputSource, AnswersAsTheMemoryInputDoesOnTheSameBytes) {
  fixtures::TempDir dir;
  const std::string bytes = sample_bytes();
  const auto path = dir / "bytes.txt";
  std::ofstream(path, std::ios::binary) << bytes;

  // Two blocks at most, so blocks are dropped and read again.
  auto file = util::BlockFile::open(path, 2);
  BlockInputSource mine(std::move(file));
  BufferInputSource theirs("bytes", new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size()), false);

  const qpdf_offset_t size = static_cast<qpdf_offset_t>(bytes.size());
  struct Step {
    qpdf_offset_t offset;
    int whence;
    size_t read;  // bytes to read after the seek (0: find the next line end instead)
  };
  const std::vector<Step> steps = {
      {0, SEEK_SET, 10},
      {static_cast<qpdf_offset_t>(kBlock) - 5, SEEK_SET, 20},          // across a block's edge
      {static_cast<qpdf_offset_t>(kBlock) - 3, SEEK_SET, 0},           // "\r" then "\n" across it
      {static_cast<qpdf_offset_t>(2 * kBlock) - 8, SEEK_SET, 0},
      {-7, SEEK_CUR, 2 * kBlock + 100},                                // three blocks in one read
      {-30, SEEK_END, 100},                                            // a short read at the end
      {10, SEEK_END, 5},                                               // past the end
      {-40, SEEK_END, 0},
      {size, SEEK_SET, 0},                                             // no line end left
      {5, SEEK_SET, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.offset) + " whence " + std::to_string(step.whence));
    mine.seek(step.offset, step.whence);
    theirs.seek(step.offset, step.whence);
    ASSERT_EQ(mine.tell(), theirs.tell());
    if (step.read > 0) {
      std::string a(step.read, '\0'), b(step.read, '\0');
      const size_t got_a = mine.read(a.data(), a.size());
      const size_t got_b = theirs.read(b.data(), b.size());
      ASSERT_EQ(got_a, got_b);
      EXPECT_EQ(a.substr(0, got_a), b.substr(0, got_b));
      EXPECT_EQ(mine.getLastOffset(), theirs.getLastOffset());
    } else {
      EXPECT_EQ(mine.findAndSkipNextEOL(), theirs.findAndSkipNextEOL());
    }
    EXPECT_EQ(mine.tell(), theirs.tell());
  }
  mine.unreadCh('x');
  theirs.unreadCh('x');
  EXPECT_EQ(mine.tell(), theirs.tell());
  mine.rewind();
  EXPECT_EQ(mine.tell(), 0);
  EXPECT_THROW(mine.seek(-1, SEEK_SET), std::runtime_error);
  EXPECT_EQ(mine.getName(), path.string());
}

TEST(BlockInputSource, ALongDocumentLoadsThroughItAndReadsAsWithTheReadersOwnFileInput) {
  fixtures::TempDir dir;
  const auto path = dir / "long.pdf";
  fixtures::write_text_pdf(path, 600);  // well over what is read whole
  ASSERT_GT(std::filesystem::file_size(path), 4 * kBlock);

  auto doc = load_document(path);
  QPDF memory;
  memory.setSuppressWarnings(true);
  memory.processFile(path.c_str());
  auto pages = doc->getAllPages();
  auto expected = memory.getAllPages();
  ASSERT_EQ(pages.size(), 600u);
  ASSERT_EQ(pages.size(), expected.size());
  for (size_t i : {size_t{0}, size_t{299}, size_t{599}}) {
    EXPECT_EQ(pages[i].getKey("/MediaBox").unparse(), expected[i].getKey("/MediaBox").unparse());
    EXPECT_EQ(pages[i].getKey("/Contents").getStreamData()->getSize(),
              expected[i].getKey("/Contents").getStreamData()->getSize());
  }
}

}  // namespace
}  // namespace pdf_engine::document

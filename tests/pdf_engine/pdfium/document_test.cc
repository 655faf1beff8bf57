// Documents and pages through the real library: counts, sizes, and the texts of every failure.
#include "pdf_engine/pdfium/document.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"

namespace pdfium = pdf_engine::pdfium;
namespace fs = std::filesystem;

namespace {

// Returns the error text, or "" when the file opens, so an unexpected success shows up as a
// mismatch with the expected message. The library is created outside the try block, so a failure
// to load it is not mistaken for a failure to open the file.
std::string open_error(const fs::path& path) {
  const auto library = pdfium::create_pdfium();
  try {
    pdfium::Document document(library, path);
  } catch (const pdf_engine::EngineError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// The sizes are floats: 841.89 has no exact float, and the nearest one widens to
// 841.8900146484375. The three pages differ in size, so a mixed-up index would show.
TEST(Document, CountsPagesAndReportsSizesInSinglePrecision) {
  fixtures::TempDir dir;
  fixtures::write_pdf(dir / "a.pdf", {{612, 792}, {595.276, 841.89}, {792, 612}});
  const auto library = pdfium::create_pdfium();
  const pdfium::Document document(library, dir / "a.pdf");
  ASSERT_EQ(document.page_count(), 3u);
  EXPECT_EQ(document.page(0).width(), 612.0f);
  EXPECT_EQ(document.page(0).height(), 792.0f);
  EXPECT_EQ(document.page(1).width(), 595.276f);
  EXPECT_EQ(static_cast<double>(document.page(1).height()), 841.8900146484375);
  EXPECT_EQ(document.page(2).width(), 792.0f);
}

TEST(Document, PageIndexAtOrPastTheCountFails) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  const auto library = pdfium::create_pdfium();
  const pdfium::Document document(library, dir / "a.pdf");
  // With two pages, 2 is the first index past the end. The large values guard against narrowing: 1
  // << 32 cut to 32 bits would be 0 and find the first page, and the largest uint64_t would turn
  // into -1.
  for (uint64_t index : {uint64_t{2}, uint64_t{3}, uint64_t{1} << 32, ~uint64_t{0}}) {
    try {
      document.page(index);
      ADD_FAILURE() << "page " << index << " was found";
    } catch (const pdf_engine::EngineError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Failed to get page " + std::to_string(index) + ": Page not found or content error");
    }
  }
}

TEST(Document, OpenFailures) {
  fixtures::TempDir dir;
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the file is opened.
  std::ofstream(dir / "text.pdf") << "This is not a PDF at all.\n";
  std::ofstream(dir / "empty.pdf");
  fixtures::write_blank_pdf(dir / "plain.pdf");
  // Needs the qpdf command. If it fails the test stops here, since without locked.pdf the last
  // check would report a missing file instead of a password.
  ASSERT_EQ(fixtures::run("qpdf --encrypt secret owner 256 -- " + fixtures::quote(dir / "plain.pdf") +
                          " " + fixtures::quote(dir / "locked.pdf")),
            0);
  fs::create_directory(dir / "folder.pdf");

  EXPECT_EQ(open_error(dir / "missing.pdf"), "Failed to open PDF: No such file or directory");
  EXPECT_EQ(open_error(dir / "folder.pdf"), "Failed to open PDF: Is a directory");
  EXPECT_EQ(open_error(dir / "text.pdf"), "Failed to open PDF: File not in PDF format or corrupted");
  EXPECT_EQ(open_error(dir / "empty.pdf"), "Failed to open PDF: File not in PDF format or corrupted");
  EXPECT_EQ(open_error(dir / "locked.pdf"),
            "Failed to open PDF: Password required or incorrect password");
}

TEST(Document, NonRegularFilesAreRefusedWithoutWaiting) {
  // A FIFO without a writer would block a plain open for ever (the page commands run on the
  // window's main thread); it is refused at once, like a device.
  fixtures::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string want;
  };
  const Case cases[] = {
      {dir / "pipe.pdf", "Failed to open PDF: Invalid argument"},
      {"/dev/null", "Failed to open PDF: Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // The open runs on another thread so that a blocked one shows up as a timeout and does not
    // hang the test run.
    auto result = std::async(std::launch::async, [&] { return open_error(c.path); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "opening " << c.path << " is still waiting";
      // A future from std::async waits for its task when destroyed, so returning normally would
      // hang as well; _Exit ends the process without running destructors.
      std::_Exit(1);  // the blocked thread cannot be joined
    }
    EXPECT_EQ(result.get(), c.want);
  }
}

TEST(Document, LibraryStaysUsableAfterAFailedOpen) {
  fixtures::TempDir dir;
  // Has a PDF header but no content, so it gets past a check of the first bytes and fails in the
  // parsing. The same library object must then open a good file.
  std::ofstream(dir / "text.pdf") << "%PDF-1.7 but nothing after";
  fixtures::write_blank_pdf(dir / "plain.pdf", 4);
  const auto library = pdfium::create_pdfium();
  EXPECT_THROW(pdfium::Document(library, dir / "text.pdf"), pdf_engine::EngineError);
  const pdfium::Document document(library, dir / "plain.pdf");
  EXPECT_EQ(document.page_count(), 4u);
}

// Real PDFs that nobody here wrote: page 1 of each PDF under /usr/share/doc renders at the
// thumbnail scale (a password-protected one fails with the password text).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"
#include "pdf_engine/render/page_image.h"
#include "util/base64.h"
#include "util/image.h"

namespace fs = std::filesystem;

namespace {

// The list stays empty when the directory is missing, since errors go to an error code instead of
// an exception; the test then skips rather than fails.
std::vector<fs::path> corpus() {
  std::vector<fs::path> files;
  std::error_code ec;
  // Stepping with increment(ec) instead of ++ keeps an error during the walk from throwing. Such
  // an error ends the loop, and the files found so far are still returned.
  for (fs::recursive_directory_iterator it("/usr/share/doc", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool pdf = name.ends_with(".pdf") || name.ends_with(".pdf.gz");
    if (pdf && it->is_regular_file(ec)) files.push_back(it->path());
  }
  return files;
}

}  // namespace

TEST(RenderCorpus, FirstPageOfEveryDocumentationPdf) {
  const auto files = corpus();
  if (files.empty()) GTEST_SKIP() << "no PDFs under /usr/share/doc";
  fixtures::TempDir dir;
  int rendered = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    fs::path pdf = file;
    if (file.extension() == ".gz") {
      // stem() drops only the last extension, so as the first file a.pdf.gz unpacks to 0-a.pdf.
      pdf = dir / (std::to_string(rendered) + "-" + file.stem().filename().string());
      ASSERT_EQ(fixtures::run("gzip -dc " + fixtures::quote(file) + " > " + fixtures::quote(pdf)), 0);
    }
    try {
      const auto png = util::base64_decode(pdf_engine::render::render_page(pdf, 0, 0.2));
      ASSERT_TRUE(png.has_value());
      const auto pixels = util::decode_image(*png);
      EXPECT_GT(pixels.width, 0);
      EXPECT_GT(pixels.height, 0);
      ++rendered;
    } catch (const pdf_engine::EngineError& e) {
      // A password is the one accepted reason for failing; an EngineError with other text fails
      // the test.
      EXPECT_EQ(std::string(e.what()), "Failed to open PDF: Password required or incorrect password");
    }
  }
  // Locked files don't count, so a corpus made only of them can't pass.
  EXPECT_GT(rendered, 0);
}

// Real PDFs that nobody here wrote: every PDF that Debian's packages installed under
// /usr/share/doc (scripts/setup installs a few documentation packages that ship some) is
// stamped, and the result must open, pass `qpdf --check`, keep its pages and carry the stamp.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/error.h"

namespace {

namespace fs = std::filesystem;
using pdf_engine::model::SaveStamp;

// Keeps the run short: at most this many files, none larger than this.
constexpr size_t kMaxFiles = 40;
constexpr uintmax_t kMaxBytes = 25u << 20;

std::vector<fs::path> installed_pdfs() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc",
                                                  fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto& p = it->path();
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    std::error_code e2;
    if (ext == ".pdf" && it->is_regular_file(e2) && it->file_size(e2) <= kMaxBytes) out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  if (out.size() > kMaxFiles) out.resize(kMaxFiles);
  return out;
}

size_t stamps_on(QPDF& doc, size_t page) {
  QPDFObjectHandle p = doc.getAllPages().at(page);
  auto annots = p.getKey("/Annots");
  size_t n = 0;
  if (annots.isArray()) {
    for (auto a : annots.getArrayAsVector()) n += a.isDictionary() && a.getKey("/Subtype").isNameAndEquals("/Stamp");
  }
  return n;
}

std::vector<SaveStamp> stamps() {
  SaveStamp plain;
  plain.template_id = "approved";
  plain.template_name = "Approved";
  plain.x = 72;
  plain.y = 72;
  plain.width = 200;
  plain.height = 60;
  SaveStamp drawn = plain;
  drawn.template_name = "Geprüft";
  drawn.y = 200;
  drawn.rotation = 15;
  drawn.elements = std::vector<pdf_engine::model::StampElement>{
      pdf_engine::model::Rect{0, 0, 200, 60, "#ffffff", "#c00000", 3, 6, 0.8, {}},
      pdf_engine::model::Text{100, 18, "{{name}} – José", 18, "Times-Bold", "#c00000", "center", {}, {}}};
  return {plain, drawn};
}

TEST(Corpus, EveryInstalledPdfIsStampedIntact) {
  const auto pdfs = installed_pdfs();
  ASSERT_GE(pdfs.size(), 5u) << "scripts/setup installs documentation packages that ship PDFs";
  fixtures::TempDir dir;
  for (const auto& pdf : pdfs) {
    SCOPED_TRACE(pdf.string());
    std::unique_ptr<QPDF> before;
    std::string load_error;
    try {
      before = fixtures::load(pdf);
      before->getAllPages();
    } catch (const std::exception& e) {
      load_error = e.what();
    }
    const fs::path out = dir / "out.pdf";
    try {
      pdf_engine::annotate::write_annotations(pdf, out, stamps());
    } catch (const pdf_engine::EngineError& e) {
      // Only a file qpdf cannot open itself (one that needs a password) may fail, and only
      // with the load error.
      EXPECT_FALSE(load_error.empty()) << e.what();
      EXPECT_TRUE(std::string(e.what()).starts_with("Failed to load PDF: ")) << e.what();
      continue;
    }
    ASSERT_TRUE(load_error.empty()) << load_error;
    std::string check;
    EXPECT_TRUE(fixtures::qpdf_check(out, &check)) << check.substr(0, 2000);
    auto after = fixtures::load(out);
    const size_t pages = before->getAllPages().size();
    ASSERT_EQ(after->getAllPages().size(), pages);
    if (pages > 0) EXPECT_EQ(stamps_on(*after, 0), stamps_on(*before, 0) + 2);
    fs::remove(out);
  }
}

}  // namespace

// Real PDFs that nobody here wrote (the documentation that Debian packages install): each one
// is flattened with a stamp on its first page. The output must pass qpdf's check (when the
// source does), keep its page count, and show page 1 as before except inside the stamp's box.
#include <algorithm>

#include <gtest/gtest.h>

#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/flatten/pdf_fixture.h"

namespace pdf_engine::flatten {
namespace {

constexpr std::uintmax_t kMaxBytes = 8 << 20;
constexpr std::size_t kMaxFiles = 12;

std::vector<std::filesystem::path> corpus() {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  auto options = std::filesystem::directory_options::skip_permission_denied;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", options, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto& entry = *it;
    if (entry.path().extension() == ".pdf" && entry.is_regular_file() && entry.file_size() <= kMaxBytes) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  if (found.size() > kMaxFiles) found.resize(kMaxFiles);
  return found;
}

TEST(FlattenCorpus, FlattensRealDocuments) {
  auto files = corpus();
  ASSERT_FALSE(files.empty()) << "no PDFs under /usr/share/doc: run scripts/setup";
  for (const auto& source : files) {
    SCOPED_TRACE(source.string());
    fixtures::TempDir dir;
    model::SaveStamp stamp;
    stamp.template_id = "approved";
    stamp.template_name = "APPROVED";
    stamp.fields = {{"date", "2026-12-15"}};
    stamp.x = 60;
    stamp.y = 80;
    stamp.width = 160;
    stamp.height = 50;
    auto flat = dir / "flat.pdf";
    ASSERT_NO_THROW(flatten_and_save(source, flat, {stamp}));

    std::string source_check, flat_check;
    if (fixtures::qpdf_check(source, &source_check)) {
      EXPECT_TRUE(fixtures::qpdf_check(flat, &flat_check)) << flat_check;
    }
    EXPECT_EQ(fixtures::load(flat)->getAllPages().size(), fixtures::load(source)->getAllPages().size());

    // At 72 dpi a pixel is a point of the page as shown, so the stamp's box is known in pixels.
    auto before = vm_test::render(source);
    auto after = vm_test::render(flat);
    auto d = vm_test::compare(before, after, {stamp.x, stamp.y, stamp.x + stamp.width, stamp.y + stamp.height},
                              before.height);
    EXPECT_EQ(d.outside, 0);
    EXPECT_GT(d.inside, 500);
  }
}

}  // namespace
}  // namespace pdf_engine::flatten

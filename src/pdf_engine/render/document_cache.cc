/*
 * Serves page sizes and page images from one kept-open document, loading it when a request names
 * another path or the file has changed. Requests go through with_document, which takes the file's
 * identity, has ensure_loaded supply a matching document, runs the work on it and retries once on
 * failure. Page images are looked up after that step, so a cached image still needs its document
 * loaded. Passwords and images outlive release(), which is why a retry opens the file with the
 * same password.
 */
#include "pdf_engine/render/document_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/error_text.h"
#include "pdf_engine/render/page_image.h"
#include "pdf_engine/render/pixel_size.h"
#include "util/base64.h"

namespace pdf_engine::render {
namespace {

// A request for a page the document does not have: answered without touching PDFium and
// without releasing anything.
class PageOutOfRange : public EngineError {
 public:
  // A type of its own so that with_document can tell it from a failure that calls for a fresh
  // library. The index is printed 0-based as given: index 12 in a 12-page document gives "Failed
  // to get page 12: ".
  explicit PageOutOfRange(uint64_t index)
      : EngineError("Failed to get page " + std::to_string(index) + ": " +
                    pdfium::error_text(pdfium::FPDF_ERR_PAGE)) {}
};

}  // namespace

std::string file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw EngineError(std::string("Failed to open PDF: ") + std::strerror(errno));
  }
  // Nanoseconds tell apart two writes within one second that leave the size unchanged: 5 s and 7
  // ns becomes 5000000007.
  const long long mtime_ns =
      static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_size) + ":" + std::to_string(mtime_ns);
}

struct DocumentCache::Loaded {
  std::string path;
  std::string identity;
  std::unique_ptr<pdfium::Document> document;
  std::unique_ptr<pdfium::FormFill> form;  // released before the document
  uint64_t page_count = 0;

  ~Loaded() {
    form.reset();
    document.reset();
  }
};

pdfium::Pdfium DocumentCache::load_default_library() { return pdfium::create_pdfium(); }

DocumentCache::DocumentCache(LibraryLoader load_library, size_t image_budget)
    : load_library_(std::move(load_library)), images_(image_budget) {}

// Defined here because destroying loaded_ needs the complete Loaded type, which the header merely
// declares.
DocumentCache::~DocumentCache() { release(); }

// The document and form were opened through the library, so they must go before it.
void DocumentCache::release() {
  loaded_.reset();
  library_.reset();
}

void DocumentCache::set_password(const std::filesystem::path& path,
                                 std::optional<std::string> password) {
  auto known = passwords_.find(path.native());
  // Returns when nothing would change, so that setting the same password again, or forgetting an
  // unknown one, does not cost a reload. A known password with nullopt given falls through to the
  // erase below.
  if (known == passwords_.end() ? !password : password && known->second == *password) return;
  if (password) {
    passwords_[path.native()] = std::move(*password);
  } else {
    passwords_.erase(path.native());
  }
  // The open document was loaded under the old password; dropping it makes the next request open
  // the file with the new one. The library stays loaded.
  if (loaded_ && loaded_->path == path.native()) loaded_.reset();
}

const DocumentCache::Loaded& DocumentCache::ensure_loaded(const std::filesystem::path& path,
                                                          const std::string& identity) {
  if (loaded_ && loaded_->path == path.native() && loaded_->identity == identity) return *loaded_;
  // The old document is closed before the new one is opened, so two are not held at once. If a
  // step below throws, loaded_ stays null and no half-built document is mistaken for a loaded one.
  loaded_.reset();
  images_.drop_other_versions(path.native(), identity);
  if (!library_) library_.emplace(load_library_());
  auto loaded = std::make_unique<Loaded>();
  loaded->path = path.native();
  loaded->identity = identity;
  std::optional<std::string> password;
  if (auto found = passwords_.find(path.native()); found != passwords_.end()) {
    password = found->second;
  }
  // Counted before the open, so a failed open counts too: a file that fails on both attempts adds
  // 2.
  ++document_loads_;
  loaded->document = std::make_unique<pdfium::Document>(*library_, path, password);
  loaded->form = std::make_unique<pdfium::FormFill>(library_->api(), *loaded->document);
  loaded->page_count = loaded->document->page_count();
  loaded_ = std::move(loaded);
  return *loaded_;
}

template <typename Work>
auto DocumentCache::with_document(const std::filesystem::path& path, Work&& work) {
  // Taken once, outside the try: a file that cannot be looked at throws straight away, without a
  // retry and without releasing the document already loaded.
  const std::string identity = file_identity(path);
  for (int attempt = 0;; ++attempt) {
    try {
      return work(ensure_loaded(path, identity), identity);
    } catch (const PageOutOfRange&) {
      throw;
    } catch (const SizeRefused&) {
      throw;
    } catch (const EngineError&) {
      // The failure may have left PDFium broken inside (a fault) or half-way: start afresh,
      // and try once more before the error stands.
      release();
      // The first failure (attempt 0) loops round to a full reload; the second (attempt 1) reaches
      // the caller, with everything already released.
      if (attempt > 0) throw;
    }
  }
}

std::vector<pdfium::PageSize> DocumentCache::page_sizes(const std::filesystem::path& path) {
  return with_document(path, [](const Loaded& loaded, const std::string&) {
    std::vector<pdfium::PageSize> sizes;
    sizes.reserve(loaded.page_count);
    for (uint64_t i = 0; i < loaded.page_count; ++i) sizes.push_back(loaded.document->page_size(i));
    return sizes;
  });
}

std::string DocumentCache::page_image(const std::filesystem::path& path, uint64_t page_index,
                                      double scale, const DrawOptions& options) {
  return util::base64_encode(page_file(path, page_index, scale, ImageFormat::Png, options));
}

std::string DocumentCache::page_file(const std::filesystem::path& path, uint64_t page_index,
                                     double scale, ImageFormat format, const DrawOptions& options) {
  // Refuses a bad scale before the file is touched, and keeps NaN, which has no order, out of the
  // image cache's sorted keys.
  check_scale(scale);
  return with_document(path, [&](const Loaded& loaded, const std::string& identity) {
    // PDFium takes page numbers as int, so a larger index is refused before it can be narrowed.
    if (page_index >= loaded.page_count || page_index > static_cast<uint64_t>(INT_MAX)) {
      throw PageOutOfRange(page_index);
    }
    // The scale is rounded to float because pixel_size computes with a float: 1.1 and
    // 1.10000000001 give the same picture and so share one entry.
    const ImageKey key{path.native(), identity, page_index,
                       static_cast<double>(static_cast<float>(scale)), format,
                       options.hide_own_stamps};
    if (auto cached = images_.get(key)) return std::move(*cached);
    ++page_draws_;
    const util::Pixels pixels = draw_page(library_->api(), *loaded.document,
                                          loaded.form->handle(), page_index, scale, options);
    std::string image = encode_image(pixels, format);
    // The cache gets a copy, so an image too large for its budget is still returned.
    images_.put(key, image);
    return image;
  });
}

}  // namespace pdf_engine::render

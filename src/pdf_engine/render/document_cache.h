// The open document kept loaded between page requests: one PDFium library handle, the last
// document asked for and its form-fill environment, and the page images made recently.
//
// The document is keyed by its path and the file's identity (device, inode, size, modification
// time): a file changed on disk is loaded again on the next request. When a call into PDFium
// fails for any reason other than a page index out of range, everything is released and the
// call is tried once more on a fresh library, so a fault inside PDFium on one file never breaks
// the requests that follow.
//
// Not thread-safe: one thread (the render service's) uses it. While it holds the library it
// holds the process-wide rendering lock; release() gives both up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf_engine/pdfium/document.h"
#include "pdf_engine/pdfium/pdfium.h"
#include "pdf_engine/render/image_cache.h"
#include "pdf_engine/render/page_image.h"

namespace pdf_engine::render {

inline constexpr size_t kDefaultImageBudget = 48u << 20;  // bytes of image files

// The file's identity as text ("device:inode:size:mtime-ns"). Throws EngineError
// "Failed to open PDF: " + the system's text when the file cannot be looked at.
std::string file_identity(const std::filesystem::path& path);

class DocumentCache {
 public:
  using LibraryLoader = std::function<pdfium::Pdfium()>;

  explicit DocumentCache(LibraryLoader load_library = &load_default_library,
                         size_t image_budget = kDefaultImageBudget);
  ~DocumentCache();
  DocumentCache(const DocumentCache&) = delete;
  DocumentCache& operator=(const DocumentCache&) = delete;

  // Every page's size in points, read without loading the pages.
  std::vector<pdfium::PageSize> page_sizes(const std::filesystem::path& path);

  // The page as a file of `format` (image_format.h), leaving out what `options` says, from the
  // image cache when it was made for the same file, page, scale, format and options. Throws
  // EngineError with the user's text.
  std::string page_file(const std::filesystem::path& path, uint64_t page_index, double scale,
                        ImageFormat format, const DrawOptions& options = {});

  // The page as Base64 PNG text (page_image.h): page_file in PNG, Base64-encoded.
  std::string page_image(const std::filesystem::path& path, uint64_t page_index, double scale,
                         const DrawOptions& options = {});

  // The password used to open `path` from now on (kept in memory only); nullopt forgets it.
  void set_password(const std::filesystem::path& path, std::optional<std::string> password);

  // Releases the document, its form environment and the library (and with it the rendering
  // lock). The page images stay; the next request loads again.
  void release();
  bool holds_library() const { return library_.has_value(); }

  // How many times a document was loaded, and a page drawn (for tests and figures).
  int document_loads() const { return document_loads_; }
  int page_draws() const { return page_draws_; }
  // The loaded library's functions; null when none is loaded (for tests).
  const pdfium::Api* library_api() const { return library_ ? &library_->api() : nullptr; }
  const ImageCache& images() const { return images_; }

 private:
  struct Loaded;
  static pdfium::Pdfium load_default_library();
  const Loaded& ensure_loaded(const std::filesystem::path& path, const std::string& identity);
  template <typename Work>
  auto with_document(const std::filesystem::path& path, Work&& work);

  LibraryLoader load_library_;
  std::optional<pdfium::Pdfium> library_;  // declared before loaded_: released after it
  std::unique_ptr<Loaded> loaded_;
  ImageCache images_;
  std::map<std::string, std::string> passwords_;
  int document_loads_ = 0;
  int page_draws_ = 0;
};

}  // namespace pdf_engine::render

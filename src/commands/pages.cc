/*
 * Describes PDF files and draws their pages through a DocumentCache, using the passwords
 * remembered per path. Each function that is given a cache passes it the current password before
 * asking it for anything, either directly or through describe_document. The overloads without a
 * cache create one for a single call, so nothing drawn or loaded there is reused. unlock_document
 * tries a password by remembering it and then describing the file.
 */
#include "commands/pages.h"

#include <exception>

#include "commands/passwords.h"
#include "pdf_engine/annotate/save_outlook.h"
#include "pdf_engine/signature/signature.h"

namespace commands::pages {
namespace {

// The cache opens the file with the password typed for it in this session, if any.
std::optional<std::string> use_password(DocumentCache& cache, const std::string& path) {
  auto password = passwords::of(path);
  // Called even when no password is remembered, so a long-lived cache is also told when one has
  // been forgotten.
  cache.set_password(path, password);
  return password;
}

}  // namespace

pdf_engine::model::DocumentInfo describe_document(DocumentCache& cache, const std::string& path) {
  const auto password = use_password(cache, path);
  pdf_engine::model::DocumentInfo info;
  info.path = path;
  // This stands outside the try below: if the cache cannot open the file, the whole description
  // fails, and unlock_document relies on that to notice a password that does not work.
  const auto sizes = cache.page_sizes(path);
  info.pages.reserve(sizes.size());
  for (uint64_t i = 0; i < sizes.size(); ++i) {
    info.pages.push_back(
        {i, static_cast<double>(sizes[i].width), static_cast<double>(sizes[i].height)});
  }
  // One load of the file by qpdf answers what saving will do and whether it is signed.
  bool signature_known = false;
  // The fields are filled only after save_outlook has returned, so a throw from it leaves them at
  // their defaults and signature_known false.
  try {
    auto outlook = pdf_engine::annotate::save_outlook(path, password);
    info.stamps_break_certification = outlook.stamps_break_certification;
    info.save_rewrites_file = outlook.save_rewrites_file;
    info.stamps = std::move(outlook.stamps);
    info.has_digital_signatures = outlook.has_digital_signatures;
    signature_known = true;
  } catch (const std::exception&) {
    // PDFium reads what qpdf cannot: then saving fails later with the reader's own text
  }
  info.page_count = info.pages.size();
  // The flag separates "not signed" from "not answered"; testing has_digital_signatures itself
  // would repeat the check for each unsigned file.
  if (!signature_known) {
    // A file that saving refuses (no pages, stamping not permitted) may still be signed.
    info.has_digital_signatures =
        password ? pdf_engine::signature::has_digital_signatures(path, *password)
                 : pdf_engine::signature::has_digital_signatures(path);
  }
  return info;
}

pdf_engine::model::DocumentInfo describe_document(const std::string& path) {
  DocumentCache cache;
  return describe_document(cache, path);
}

std::string get_page(DocumentCache& cache, const std::string& path, uint64_t page_index,
                     double scale, const DrawOptions& options) {
  use_password(cache, path);
  return cache.page_image(path, page_index, scale, options);
}

std::string page_file(DocumentCache& cache, const std::string& path, uint64_t page_index,
                      double scale, pdf_engine::render::ImageFormat format,
                      const DrawOptions& options) {
  use_password(cache, path);
  return cache.page_file(path, page_index, scale, format, options);
}

std::string get_page(const std::string& path, uint64_t page_index, double scale,
                     const DrawOptions& options) {
  DocumentCache cache;
  return get_page(cache, path, page_index, scale, options);
}

std::string get_thumbnail(DocumentCache& cache, const std::string& path, uint64_t page_index,
                          const DrawOptions& options) {
  use_password(cache, path);
  // Differs from get_page only in the fixed scale.
  return cache.page_image(path, page_index, kThumbnailScale, options);
}

std::string get_thumbnail(const std::string& path, uint64_t page_index,
                          const DrawOptions& options) {
  DocumentCache cache;
  return get_thumbnail(cache, path, page_index, options);
}

pdf_engine::model::DocumentInfo unlock_document(DocumentCache& cache, const std::string& path,
                                                const std::string& password) {
  // Kept so that a mistyped password does not replace one that was remembered earlier.
  const auto before = passwords::of(path);
  // Must come before describe_document, which takes no password argument and looks it up by path.
  passwords::remember(path, password);
  try {
    return describe_document(cache, path);
  } catch (...) {
    // Puts the remembered state back as it was: the earlier password if there was one, otherwise
    // none. The cache itself still has the rejected password, but the next call here that uses
    // this path sets it again before reading.
    if (before) {
      passwords::remember(path, *before);
    } else {
      passwords::forget(path);
    }
    // Rethrows the original exception, so the caller sees why the file could not be described.
    throw;
  }
}

}  // namespace commands::pages

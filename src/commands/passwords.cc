/*
 * Maps a file's path text to its password in one process-wide table; of returns a copy, so callers
 * hold nothing inside it.
 */
#include "commands/passwords.h"

#include <map>
#include <mutex>

#include "pdf_engine/pdfium/api.h"
#include "pdf_engine/pdfium/error_text.h"

namespace commands::passwords {
namespace {

std::mutex& mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::string>& store() {
  static std::map<std::string, std::string> s;
  return s;
}

}  // namespace

void remember(const std::string& path, const std::string& password) {
  std::lock_guard lock(mutex());
  // A later password for the same path replaces the earlier one. The key is the exact text, so two
  // spellings of one file are two entries.
  store()[path] = password;
}

void forget(const std::string& path) {
  std::lock_guard lock(mutex());
  store().erase(path);
}

std::optional<std::string> of(const std::string& path) {
  std::lock_guard lock(mutex());
  auto found = store().find(path);
  if (found == store().end()) return std::nullopt;
  return found->second;
}

bool needs_password(const std::string& error_text) {
  return error_text ==
         "Failed to open PDF: " + pdf_engine::pdfium::error_text(pdf_engine::pdfium::FPDF_ERR_PASSWORD);
}

}  // namespace commands::passwords

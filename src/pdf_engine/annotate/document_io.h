// Loading and writing whole documents, shared by the annotation writer and flattening.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class QPDF;

namespace pdf_engine::annotate {

// Loads a whole PDF. Throws EngineError("Failed to load PDF: " + the reader's text); a PDF
// that needs a password fails the same way.
std::unique_ptr<QPDF> load_document(const std::filesystem::path& source);

// Writes `doc` to `target` with a classic cross-reference table, deterministically, through a
// temporary file renamed over the target when complete. On failure throws
// EngineError(error_prefix + the writer's text) and leaves the target as it was.
void save_document(QPDF& doc, const std::filesystem::path& target, const std::string& error_prefix);

}  // namespace pdf_engine::annotate

// Loading, preparing and writing whole documents, shared by the annotation writer and flattening.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QPDF;

namespace pdf_engine::document {

// Loads a PDF, opened with `password` when one is given (the user's or the owner's). Throws
// EngineError("Failed to load PDF: " + the reader's text); a PDF that needs a password and has
// none (or a wrong one) fails the same way, and so does a source that is not a regular file
// (a directory, a FIFO, a device), which is refused without waiting on it, and a document
// without pages. Pages are not read here: find them through PageTree, which refuses a page the
// reader cannot parse when it is used ("page N cannot be read"); a path that writes every page
// calls check_all_pages (page_tree.h) first, and save_document checks again.
// A document whose permissions forbid adding annotations throws EngineError("Stamping not
// permitted: ...").
std::unique_ptr<QPDF> load_document(const std::filesystem::path& source,
                                    const std::optional<std::string>& password = std::nullopt);

// Writes `doc` to `target` with a classic cross-reference table (no object streams),
// deterministically (the same document gives the same bytes), through a temporary file in the
// target's directory renamed over the target when complete; `target` may be the file `doc`
// was loaded from. Existing streams are copied as they are; streams without a filter are
// compressed. An encrypted document (one that opened without a password) stays encrypted with
// its own settings, so it stays readable and keeps its restrictions; its /ID then cannot be
// deterministic. Every write, flush, fsync and close of the output is checked before the
// rename. On failure throws EngineError(error_prefix + the writer's text; for a file failure
// "TARGET: reason", such as "out.pdf: No space left on device"), leaves the target as it was
// and removes the temporary file. A document with a page that is not a page dictionary is
// never written ("page N cannot be read").
void save_document(QPDF& doc, const std::filesystem::path& target, const std::string& error_prefix);

// Last step before writing: classic cross-reference table, and a trailer without the entries of
// a cross-reference stream dictionary (Prev, Type, W, Index, Length, Filter, DecodeParms,
// XRefStm). Cannot fail.
void prepare_for_save(QPDF& doc);

}  // namespace pdf_engine::document

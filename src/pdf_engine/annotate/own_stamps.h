// Stamps this program wrote, read back from their annotations. Each annotation made from a
// stamp carries the stamp as compact JSON in the private key /VellumarkStamp (a PDF string),
// which other readers ignore. Opening a document returns them, and saving compares against
// them, so that a stamp saved twice is written once.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_engine/model/stamp.h"

class QPDF;

namespace pdf_engine::annotate {

inline constexpr const char* kOwnStampKey = "/VellumarkStamp";

// The value for kOwnStampKey (the stamp without its `annotation`).
QPDFObjectHandle own_stamp_value(const model::SaveStamp& stamp);

// How a stamp names the annotation it was read back from: "12 0 R".
std::string annotation_ref(QPDFObjGen og);

// Whether two stamps draw the same annotation: equal apart from where they were read from.
bool same_stamp(const model::SaveStamp& a, const model::SaveStamp& b);

// The stamp an annotation (or a reference to one) was made from, with `page_index` set to
// `page_index` and, for an indirect annotation, `annotation` naming it; nullopt for an
// annotation of another program or one whose key cannot be read. Never throws.
std::optional<model::SaveStamp> own_stamp(QPDFObjectHandle annotation, uint64_t page_index);

// Every stamp of a loaded document, in page order and, per page, in /Annots order. Never throws:
// what cannot be read holds none.
std::vector<model::SaveStamp> read_own_stamps(QPDF& doc);
// The same for the document at `path`. Throws EngineError("Failed to load PDF: ...").
std::vector<model::SaveStamp> read_own_stamps(const std::filesystem::path& path);

}  // namespace pdf_engine::annotate

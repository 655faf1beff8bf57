// The author's certification of a document (a DocMDP signature) and what it lets others change.
#pragma once

#include <optional>

class QPDF;

namespace pdf_engine::signature {

// The /P of the document's certification: 1 (no changes), 2 (form filling and signing) or 3
// (those and annotations); nullopt for a document without one. Found through the catalog's
// /Perms /DocMDP signature, whose /Reference entry with /TransformMethod /DocMDP holds
// /TransformParams /P (2 when absent, as the PDF standard has it; a value out of range counts
// as 2). Never throws: what cannot be read counts as no certification.
std::optional<int> certification_level(QPDF& doc);

// Whether adding annotations breaks the certification (levels 1 and 2).
inline bool certification_forbids_annotations(const std::optional<int>& level) {
  return level && *level < 3;
}

}  // namespace pdf_engine::signature

// Does a PDF carry digital signatures? Looks only at the interactive form dictionary.
#pragma once

#include <filesystem>
#include <string>

class QPDF;

namespace pdf_engine::signature {

// Never fails: a file that cannot be read or parsed answers false. True when the catalog's
// /AcroForm (held in the catalog or through a reference) is a dictionary and either its
// /SigFlags is an integer above 0 (given directly or through a reference), or one of its
// top-level /Fields is a dictionary whose own /FT is the name /Sig held directly. Nothing is
// validated, and what is not looked at counts as unsigned: the signature value, fields below
// /Kids, an /FT inherited from a parent or given through a reference, widgets, /Perms.
// `password` opens an encrypted file (none: opened without one).
bool has_digital_signatures(const std::filesystem::path& path);
bool has_digital_signatures(const std::filesystem::path& path, const std::string& password);
// The same answer for a document already loaded (never fails either).
bool has_digital_signatures(QPDF& doc);

}  // namespace pdf_engine::signature

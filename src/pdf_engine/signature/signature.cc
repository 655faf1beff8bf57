/*
 * Decides whether a form is signed by walking from the catalog to /AcroForm, then /SigFlags, then
 * the top-level /Fields, stopping at the first yes. The path overloads load a QPDF of their own
 * and the other uses the caller's. Both ways end in signed_form, which may throw, so its callers
 * catch.
 */
#include "pdf_engine/signature/signature.h"

#include <exception>

#include <qpdf/QPDF.hh>

#include "pdf_engine/signature/resolve.h"

namespace pdf_engine::signature {
namespace {

bool is_signature_field(QPDF& doc, QPDFObjectHandle element) {
  auto field = resolve_object(doc, element);
  if (!field || !field->isDictionary()) return false;
  QPDFObjectHandle type = field->getKey("/FT");
  return !type.isIndirect() && type.isName() && type.getName() == "/Sig";
}

bool signed_form(QPDF& doc) {
  QPDFObjectHandle catalog = doc.getRoot();
  if (!catalog.isDictionary() || !catalog.hasKey("/AcroForm")) return false;
  auto form = resolve_object(doc, catalog.getKey("/AcroForm"));
  if (!form || !form->isDictionary()) return false;

  auto flags = resolve_object(doc, form->getKey("/SigFlags"));
  if (flags && flags->isInteger() && flags->getIntValue() > 0) return true;

  auto fields = resolve_object(doc, form->getKey("/Fields"));
  if (!fields || !fields->isArray()) return false;
  for (auto& element : fields->getArrayAsVector()) {
    // The try sits inside the loop so that one bad field does not end the search through those
    // after it.
    try {
      if (is_signature_field(doc, element)) return true;
    } catch (const std::exception&) {
      // An unreadable field is no signature field.
    }
  }
  return false;
}

}  // namespace

namespace {

bool has_digital_signatures(const std::filesystem::path& path, const char* password) {
  try {
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processFile(path.c_str(), password);
    return signed_form(doc);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool has_digital_signatures(const std::filesystem::path& path) {
  return has_digital_signatures(path, nullptr);
}

bool has_digital_signatures(QPDF& doc) {
  try {
    return signed_form(doc);
  } catch (const std::exception&) {
    return false;
  }
}

bool has_digital_signatures(const std::filesystem::path& path, const std::string& password) {
  // c_str() steers the call to the internal overload; passing the string itself would call this
  // function again without end.
  return has_digital_signatures(path, password.c_str());
}

}  // namespace pdf_engine::signature

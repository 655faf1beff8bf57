/*
 * Hands direct objects straight back and looks only references up in the document, turning both a
 * null result and an exception into an empty optional.
 */
#include "pdf_engine/signature/resolve.h"

#include <exception>

#include <qpdf/QPDF.hh>

namespace pdf_engine::signature {

std::optional<QPDFObjectHandle> resolve_object(QPDF& doc, QPDFObjectHandle obj) {
  try {
    if (!obj.isIndirect()) return obj;
    QPDFObjectHandle found = doc.getObject(obj.getObjGen());
    if (found.isNull()) return std::nullopt;  // qpdf reads a dangling reference as null
    return found;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pdf_engine::signature

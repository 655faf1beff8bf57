// Following a reference once, for readers that must not fail.
#pragma once

#include <optional>

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace pdf_engine::signature {

// A reference gives the object it refers to; one that leads nowhere (a missing or free object)
// gives nothing. Any other object is given back as it is. Never throws: an object that cannot
// be read gives nothing. `doc` is the document `obj` belongs to.
std::optional<QPDFObjectHandle> resolve_object(QPDF& doc, QPDFObjectHandle obj);

}  // namespace pdf_engine::signature

// A page's content streams as /Contents lists them.
#pragma once

#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf_engine::flatten {

// The streams of the page's /Contents, in drawing order: a stream, or an array (held in the
// page or through a reference) of references to streams; elements that are no stream are left
// out. Absent, null or anything else gives none. The handles are the document's own objects.
std::vector<QPDFObjectHandle> page_content_streams(QPDFObjectHandle page);

}  // namespace pdf_engine::flatten

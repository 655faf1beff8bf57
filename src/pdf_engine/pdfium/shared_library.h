// The PDFium binding loads its library through the product's shared-library owner; the names
// below keep the binding's own spelling.
#pragma once

#include "util/shared_library.h"

namespace pdf_engine::pdfium {

using util::BindError;
using util::DynamicLinker;
using util::SharedLibrary;
using util::system_linker;

}  // namespace pdf_engine::pdfium

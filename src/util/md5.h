// MD5 (RFC 1321), for identifiers only (a PDF file's /ID), never for security. Computed here
// rather than through qpdf's crypto provider so that saving a document does not load GnuTLS
// (see gnutls_on_demand.cc).
#pragma once

#include <string>
#include <string_view>

namespace util {

// The 16-byte digest of `data`.
std::string md5(std::string_view data);

}  // namespace util

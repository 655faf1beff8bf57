// Whether this executable also looks in development folders: PDFium in the library folder
// under the working directory, run-time modules in the build tree. A development build does
// (the repository's default build); the executable that `cmake --install` installs never does,
// so a folder cannot plant native code into an installed program.
//
// The answer is linked in per executable (dev_search_on / dev_search_off, chosen by the
// executable's property VELLUMARK_INSTALLED), not compiled into the libraries, so one build
// tree holds both the development executable and the one that is installed.
#pragma once

namespace util {

struct DevSearch {
  bool enabled = false;
  const char* library_dir = "";  // PDFium's development folder, relative to the working directory
  const char* module_dir = "";    // the build tree's module folder
};

DevSearch dev_search();

}  // namespace util

/*
 * VM_DEV_SEARCH fixes the answer at compile time; both variants carry the library folder.
 */
#include "util/dev_search.h"

namespace util {

DevSearch dev_search() {
#if VM_DEV_SEARCH
  return {true, VM_DEV_LIBRARY_DIR, VM_BUILD_MODULE_DIR};
#else
  return {false, VM_DEV_LIBRARY_DIR, ""};
#endif
}

}  // namespace util

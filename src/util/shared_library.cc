/*
 * Loads libraries and resolves symbols through a table of linker functions, turning null results
 * into a BindError that carries the linker's text. Each opened SharedLibrary keeps its table, so
 * lookup and closing go through the same one. A move leaves the source's handle null, so one
 * handle is not closed twice.
 */
#include "util/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace util {
namespace {

std::string linker_error(const DynamicLinker& linker, const std::string& fallback) {
  const char* text = linker.error();
  return text ? std::string(text) : fallback;
}

}  // namespace

const DynamicLinker& system_linker() {
  static const DynamicLinker linker{&dlopen, &dlsym, &dlclose, &dlerror};
  return linker;
}

SharedLibrary SharedLibrary::open(const std::filesystem::path& file, const DynamicLinker& linker,
                                  Unload unload) {
  linker.error();  // clear a stale message
  const int flags = RTLD_NOW | RTLD_LOCAL | (unload == Unload::kNever ? RTLD_NODELETE : 0);
  void* handle = linker.open(file.c_str(), flags);
  if (!handle) throw BindError(linker_error(linker, "cannot load " + file.string()));
  return SharedLibrary(handle, &linker);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), linker_(other.linker_) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    // Must run before linker_ is replaced, because the old handle has to be closed through its own
    // table.
    reset();
    handle_ = std::exchange(other.handle_, nullptr);
    linker_ = other.linker_;
  }
  return *this;
}

SharedLibrary::~SharedLibrary() { reset(); }

void SharedLibrary::reset() noexcept {
  if (handle_) linker_->close(handle_);
  handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
  // Discards any earlier message, so that a failure below reports this lookup.
  linker_->error();
  void* address = linker_->symbol(handle_, name);
  if (!address) throw BindError(linker_error(*linker_, std::string("undefined symbol: ") + name));
  return address;
}

}  // namespace util

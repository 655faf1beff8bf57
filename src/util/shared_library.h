// A loaded shared library (dlopen), owned: closing happens exactly once, in the destructor.
// The dynamic linker's functions form a table so tests can make loading or resolving fail.
// Used for PDFium and for the product's own run-time modules (the window, the image library).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace util {

struct DynamicLinker {
  void* (*open)(const char* file, int flags);
  void* (*symbol)(void* handle, const char* name);
  int (*close)(void* handle);
  char* (*error)();
};

// dlopen, dlsym, dlclose and dlerror.
const DynamicLinker& system_linker();

// Loading or resolving failed; what() is the dynamic linker's text.
class BindError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SharedLibrary {
 public:
  SharedLibrary() = default;
  // Whether closing the owner may unmap the library's code. kNever is for libraries that
  // start threads or register with other libraries (GTK, libvips): their code must stay
  // mapped until the process ends even after the owner is gone.
  enum class Unload { kOnClose, kNever };

  // Loads `file` with every symbol bound now and none made global. Throws BindError.
  static SharedLibrary open(const std::filesystem::path& file,
                            const DynamicLinker& linker = system_linker(),
                            Unload unload = Unload::kOnClose);

  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // The address of `name`. Throws BindError when the library does not export it.
  void* symbol(const char* name) const;

  explicit operator bool() const { return handle_ != nullptr; }

 private:
  SharedLibrary(void* handle, const DynamicLinker* linker) : handle_(handle), linker_(linker) {}
  void reset() noexcept;

  void* handle_ = nullptr;
  const DynamicLinker* linker_ = nullptr;
};

}  // namespace util

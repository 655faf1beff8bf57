// The PDFium library handle: the library loaded, its functions resolved, initialised, and the
// process-wide rendering lock held for as long as the handle lives.
//
// PDFium is not safe for concurrent use: create_pdfium blocks until no other handle exists in
// the process. Releasing the handle destroys PDFium's global state, unloads the file and frees
// the lock, in that order. The command line loads it per call; the window's render service
// keeps one handle between page requests and gives it up as soon as another caller waits.
#pragma once

#include <memory>
#include <mutex>

#include "pdf_engine/pdfium/api.h"
#include "pdf_engine/pdfium/library_search.h"
#include "pdf_engine/pdfium/shared_library.h"

namespace pdf_engine::pdfium {

class Pdfium {
 public:
  // Takes the rendering lock (blocking), then calls api.FPDF_InitLibrary. `library` is the file
  // the functions come from (none for a table of test functions); it is unloaded after
  // FPDF_DestroyLibrary.
  explicit Pdfium(const Api& api, SharedLibrary library = {});
  // As above with the lock already taken by the caller.
  Pdfium(const Api& api, SharedLibrary library, std::unique_lock<std::mutex> lock);

  Pdfium(Pdfium&&) noexcept = default;
  Pdfium& operator=(Pdfium&&) noexcept = default;
  Pdfium(const Pdfium&) = delete;
  Pdfium& operator=(const Pdfium&) = delete;
  ~Pdfium() = default;

  const Api& api() const { return state_->api; }

 private:
  struct State {
    std::unique_lock<std::mutex> lock;  // destroyed last: freed after the library is unloaded
    SharedLibrary library;
    Api api;
    ~State();
  };
  std::unique_ptr<State> state_;
};

// Finds the library (library_search.h), loads it, resolves every function of Api, initialises
// it and returns the handle. Throws EngineError with the user's text:
// library_not_found_text(...), or "Failed to bind PDFium: " + the dynamic linker's text.
Pdfium create_pdfium();
Pdfium create_pdfium(const SearchSettings& settings, const DynamicLinker& linker = system_linker());

// Resolves every function of Api from `library`. Throws BindError naming the missing one.
Api resolve_api(const SharedLibrary& library);

// The lock create_pdfium takes. Exposed so tests and diagnostics can check who holds it.
std::unique_lock<std::mutex> acquire_rendering_lock();
// True when no handle exists at this moment (never call it while holding a handle yourself).
bool rendering_lock_is_free();
// True while another caller waits for the lock: a holder that keeps its handle between uses
// (the render service) releases it when it sees this.
bool rendering_lock_wanted();

}  // namespace pdf_engine::pdfium

/*
 * Creates the PDFium handle under one process-wide mutex. create_pdfium takes the lock, finds and
 * loads the file and fills the function table, then moves all three into a State that holds them
 * until the handle is released. A waiter count beside the mutex lets a holder learn that another
 * caller is blocked.
 */
#include "pdf_engine/pdfium/pdfium.h"

#include <atomic>
#include <utility>

#include "pdf_engine/error.h"

namespace pdf_engine::pdfium {
namespace {

std::mutex& rendering_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<int>& rendering_lock_waiters() {
  static std::atomic<int> waiters{0};
  return waiters;
}

}  // namespace

std::unique_lock<std::mutex> acquire_rendering_lock() {
  // Tries first, so an uncontended caller is not counted as a waiter. The count goes up before
  // blocking, which is what lets the holder see the request. The mutex is not recursive: a thread
  // that already holds a handle must not come here.
  std::unique_lock<std::mutex> lock(rendering_mutex(), std::try_to_lock);
  if (lock.owns_lock()) return lock;
  ++rendering_lock_waiters();
  lock.lock();
  --rendering_lock_waiters();
  return lock;
}

bool rendering_lock_wanted() { return rendering_lock_waiters().load() > 0; }

bool rendering_lock_is_free() {
  std::unique_lock<std::mutex> lock(rendering_mutex(), std::try_to_lock);
  return lock.owns_lock();
}

Pdfium::Pdfium(const Api& api, SharedLibrary library)
    : Pdfium(api, std::move(library), acquire_rendering_lock()) {}

// The table is copied into a heap State, so the address behind api() survives a move of the
// Pdfium, and documents keeping that pointer stay valid.
Pdfium::Pdfium(const Api& api, SharedLibrary library, std::unique_lock<std::mutex> lock)
    : state_(new State{std::move(lock), std::move(library), api}) {
  state_->api.FPDF_InitLibrary();
}

Pdfium::State::~State() {
  api.FPDF_DestroyLibrary();
  library = SharedLibrary();  // unload before the lock (a member declared earlier) is freed
}

Api resolve_api(const SharedLibrary& library) {
  Api api{};
// #name is the symbol looked up, and decltype casts its address to that slot's own signature.
#define VM_RESOLVE(name) api.name = reinterpret_cast<decltype(api.name)>(library.symbol(#name));
  VM_PDFIUM_API_FUNCTIONS(VM_RESOLVE)
#undef VM_RESOLVE
#define VM_RESOLVE_OPTIONAL(name)                                               \
  try {                                                                         \
    api.name = reinterpret_cast<decltype(api.name)>(library.symbol(#name));     \
  } catch (const BindError&) {                                                  \
    api.name = nullptr;                                                         \
  }
  VM_PDFIUM_OPTIONAL_FUNCTIONS(VM_RESOLVE_OPTIONAL)
#undef VM_RESOLVE_OPTIONAL
  return api;
}

Pdfium create_pdfium(const SearchSettings& settings, const DynamicLinker& linker) {
  // The lock comes first so that loading, too, happens one caller at a time: PDFium's state
  // lives in the library file, and only one handle may exist in the process.
  auto lock = acquire_rendering_lock();
  const auto file = find_library(settings);
  if (!file) throw EngineError(library_not_found_text(settings));
  try {
    // If binding fails, `library` goes out of scope before `lock`, so the file is unloaded while
    // the lock is still held.
    SharedLibrary library = SharedLibrary::open(*file, linker);
    const Api api = resolve_api(library);
    return Pdfium(api, std::move(library), std::move(lock));
  } catch (const BindError& e) {
    throw EngineError(std::string("Failed to bind PDFium: ") + e.what());
  }
}

Pdfium create_pdfium() { return create_pdfium(build_search_settings()); }

}  // namespace pdf_engine::pdfium

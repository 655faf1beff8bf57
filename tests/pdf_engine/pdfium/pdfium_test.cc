// Loading the library: the real one through the app's own search, the error texts, the linker
// seam, and the process-wide lock.
#include "pdf_engine/pdfium/pdfium.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"

namespace pdfium = pdf_engine::pdfium;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Settings that search only `dir` (as the executable's directory).
pdfium::SearchSettings only(const fs::path& dir) { return {"lib", false, dir / "vellumark"}; }

std::string error_of(const pdfium::SearchSettings& settings,
                     const pdfium::DynamicLinker& linker = pdfium::system_linker()) {
  try {
    pdfium::create_pdfium(settings, linker);
  } catch (const pdf_engine::EngineError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(CreatePdfium, LoadsTheRealLibraryThroughTheAppsSearch) {
  // The tests run from the repository root, so the development folder lib/ holds the build.
  const auto pdfium = pdfium::create_pdfium();
  EXPECT_NE(pdfium.api().FPDF_LoadCustomDocument, nullptr);
  EXPECT_EQ(pdfium.api().FPDF_GetLastError(), pdfium::FPDF_ERR_SUCCESS);
}

TEST(CreatePdfium, CanBeLoadedAgainAfterRelease) {
  for (int i = 0; i < 3; ++i) {
    const auto pdfium = pdfium::create_pdfium();
    EXPECT_EQ(pdfium.api().FPDF_GetLastError(), pdfium::FPDF_ERR_SUCCESS);
  }
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

TEST(CreatePdfium, MissingLibrary) {
  fixtures::TempDir empty;
  EXPECT_EQ(error_of({"lib", false, empty / "vellumark"}),
            "Could not find PDFium library. Place libpdfium.so (Linux), libpdfium.dylib (macOS) "
            "or pdfium.dll (Windows) in lib/");
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

TEST(CreatePdfium, FileThatIsNoLibrary) {
  fixtures::TempDir dir;
  std::ofstream(dir / pdfium::kLibraryFileName) << "not a shared library";
  const std::string error = error_of(only(dir.path()));
  EXPECT_THAT(error, StartsWith("Failed to bind PDFium: "));
  EXPECT_THAT(error, HasSubstr(pdfium::kLibraryFileName));
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

TEST(CreatePdfium, LibraryWithoutThePdfiumFunctions) {
  // A genuine shared library that is not PDFium: it loads, but the first function is missing.
  const fs::path libm = "/lib/x86_64-linux-gnu/libm.so.6";
  if (!fs::exists(libm)) GTEST_SKIP() << "no " << libm;
  fixtures::TempDir dir;
  fs::copy_file(libm, dir / pdfium::kLibraryFileName);
  const std::string error = error_of(only(dir.path()));
  EXPECT_THAT(error, StartsWith("Failed to bind PDFium: "));
  EXPECT_THAT(error, HasSubstr("FPDF_InitLibrary"));
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

namespace {

// A linker whose every handle is counted, to check that a failed binding closes what it opened.
std::atomic<int> open_handles{0};
int fake_handle;
void* fake_open(const char*, int) {
  ++open_handles;
  return &fake_handle;
}
void* fake_symbol(void*, const char* name) {
  return std::string(name) == "FPDF_LoadPage" ? nullptr : reinterpret_cast<void*>(&fake_open);
}
int fake_close(void*) {
  --open_handles;
  return 0;
}
char* fake_error() { return nullptr; }
char* failing_error() {
  static char text[] = "cannot open shared object: permission denied";
  return text;
}
void* failing_open(const char*, int) { return nullptr; }

}  // namespace

TEST(CreatePdfium, FailedBindingClosesTheLibraryAndReportsTheMissingFunction) {
  fixtures::TempDir dir;
  std::ofstream(dir / pdfium::kLibraryFileName) << "x";
  const pdfium::DynamicLinker linker{&fake_open, &fake_symbol, &fake_close, &fake_error};
  EXPECT_EQ(error_of(only(dir.path()), linker), "Failed to bind PDFium: undefined symbol: FPDF_LoadPage");
  EXPECT_EQ(open_handles.load(), 0);
}

TEST(CreatePdfium, LoaderErrorTextIsPassedOn) {
  fixtures::TempDir dir;
  std::ofstream(dir / pdfium::kLibraryFileName) << "x";
  const pdfium::DynamicLinker linker{&failing_open, &fake_symbol, &fake_close, &failing_error};
  EXPECT_EQ(error_of(only(dir.path()), linker),
            "Failed to bind PDFium: cannot open shared object: permission denied");
}

// A fake library that counts how many handles are initialised at the same moment.
namespace {

std::atomic<int> live{0};
std::atomic<int> most_live{0};
std::atomic<int> inits{0};
void counting_init() {
  const int now = ++live;
  int seen = most_live.load();
  while (now > seen && !most_live.compare_exchange_weak(seen, now)) {
  }
  ++inits;
}
void counting_destroy() { --live; }

pdfium::Api counting_api() {
  pdfium::Api api{};
  api.FPDF_InitLibrary = &counting_init;
  api.FPDF_DestroyLibrary = &counting_destroy;
  return api;
}

}  // namespace

TEST(RenderingLock, TwoThreadsNeverHoldAHandleAtOnce) {
  const pdfium::Api api = counting_api();
  constexpr int kRounds = 2000;
  auto worker = [&] {
    for (int i = 0; i < kRounds; ++i) {
      const pdfium::Pdfium handle(api);
      std::this_thread::yield();  // invite the other thread in while the handle is live
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(inits.load(), 2 * kRounds);
  EXPECT_EQ(most_live.load(), 1);
  EXPECT_EQ(live.load(), 0);
}

TEST(RenderingLock, HeldForTheLifeOfARealHandle) {
  std::atomic<bool> free_while_held{true};
  {
    const auto handle = pdfium::create_pdfium();
    std::thread other([&] { free_while_held = pdfium::rendering_lock_is_free(); });
    other.join();
  }
  EXPECT_FALSE(free_while_held.load());
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

TEST(RenderingLock, SecondCallerWaitsUntilTheFirstHandleIsReleased) {
  std::atomic<bool> released{false};
  std::atomic<bool> acquired_after_release{false};
  std::thread second;
  {
    const auto first = pdfium::create_pdfium();
    second = std::thread([&] {
      const auto handle = pdfium::create_pdfium();
      acquired_after_release = released.load();
    });
    released = true;  // set while the first handle is still live, just before it goes
  }
  second.join();
  EXPECT_TRUE(acquired_after_release.load());
}

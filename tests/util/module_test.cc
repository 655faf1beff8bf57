// Finding and loading the run-time modules: where they are looked for, and the plain reasons
// given when the image module is missing, unloadable or from another build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "util/image_backend.h"
#include "util/module_search.h"
#include "util/shared_library.h"

namespace util {
namespace {

namespace fs = std::filesystem;

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("vm-module-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "lib" / "vellumark");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A search as an installed build does it: from root/bin/vellumark, no build tree.
  ModuleSearch installed() const { return ModuleSearch{root_ / "bin" / "vellumark", {}}; }

  static void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path root_;
};

TEST_F(ModuleTest, LooksBesideTheExecutableThenInTheInstalledLayoutThenTheBuildTree) {
  ModuleSearch search = installed();
  search.build_dir = root_ / "build";
  const auto dirs = module_directories(search);
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], root_ / "bin");
  EXPECT_EQ(dirs[1].lexically_normal(), root_ / "lib" / "vellumark");
  EXPECT_EQ(dirs[2], root_ / "build");

  EXPECT_FALSE(find_module("m.so", search));
  write(root_ / "lib" / "vellumark" / "m.so", "x");
  EXPECT_EQ(find_module("m.so", search)->lexically_normal(), root_ / "lib" / "vellumark" / "m.so");
  write(root_ / "bin" / "m.so", "x");
  EXPECT_EQ(*find_module("m.so", search), root_ / "bin" / "m.so");
  // A folder of that name is not the module.
  fs::create_directories(root_ / "bin" / "d.so");
  EXPECT_FALSE(find_module("d.so", ModuleSearch{root_ / "bin" / "vellumark", {}}));
}

TEST_F(ModuleTest, MissingImageModuleIsAPlainImageError) {
  try {
    load_image_backend(installed());
    FAIL() << "no error";
  } catch (const ImageError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("the image library is not installed: vellumark-image.so was not found "
                         "(looked in " + (root_ / "bin").string() + ", ", 0), 0u)
        << text;
    EXPECT_NE(text.find((root_ / "lib" / "vellumark").string()), std::string::npos) << text;
  }
  EXPECT_THROW(load_image_backend(ModuleSearch{}), ImageError);
}

TEST_F(ModuleTest, UnloadableImageModuleGivesTheLinkerReason) {
  write(root_ / "bin" / kImageModuleFileName, "not a shared library");
  try {
    load_image_backend(installed());
    FAIL() << "no error";
  } catch (const ImageError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("the image library could not be loaded: ", 0), 0u) << text;
    EXPECT_NE(text.find(kImageModuleFileName), std::string::npos) << text;
  }
}

// The linker's table stands in for dlopen: a module that loads but lacks the entry point, and
// one whose table is from another build.
int fake_handle = 0;
const ImageBackend* old_backend() {
  static const ImageBackend backend{kImageBackendVersion + 1, nullptr, nullptr, nullptr};
  return &backend;
}
void* fake_open(const char*, int) { return &fake_handle; }
int fake_close(void*) { return 0; }
char* no_error() { return nullptr; }
void* no_symbol(void*, const char*) { return nullptr; }
void* old_symbol(void*, const char*) { return reinterpret_cast<void*>(&old_backend); }

TEST_F(ModuleTest, ImageModuleWithoutEntryOrFromAnotherBuildIsRefused) {
  write(root_ / "bin" / kImageModuleFileName, "stand-in");
  const DynamicLinker no_entry{&fake_open, &no_symbol, &fake_close, &no_error};
  try {
    load_image_backend(installed(), no_entry);
    FAIL() << "no error";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(),
                 "the image library could not be loaded: undefined symbol: vellumark_image_backend");
  }
  const DynamicLinker other_build{&fake_open, &old_symbol, &fake_close, &no_error};
  try {
    load_image_backend(installed(), other_build);
    FAIL() << "no error";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("belongs to another version of the program"),
              std::string::npos)
        << e.what();
  }
}

// The module of this build is found from the test program (development search) and works.
TEST_F(ModuleTest, ThisBuildsImageModuleLoads) {
  LoadedImageBackend loaded = load_image_backend(build_module_search());
  ASSERT_NE(loaded.backend, nullptr);
  Pixels grey{1, 1, 1, std::string(1, '\x80')};
  const std::string png = loaded.backend->encode_png(grey);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace util

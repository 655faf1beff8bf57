// Opening the window's run-time module: a missing, broken or foreign module is one clear line
// on the error stream and exit status 1, never a crash.
#include "cli/window_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cli {
namespace {

namespace fs = std::filesystem;

class WindowModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder name, so tests of this fixture that run at the
    // same time in separate processes do not share files. The name is the same on every run, which
    // is why leftovers are removed before the folder is made.
    root_ = fs::temp_directory_path() /
            ("vm-window-module-test-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Calls the module runner with a module search based on an executable path in the test's bin
  // folder. No such executable is created; the tests only place, or leave out, a module beside it.
  // The error stream's text is handed back through err.
  int run(std::string& err) {
    // A writable array, since argv holds char* and a string literal is const. The null after it
    // ends the list as in main.
    char arg0[] = "vellumark";
    char* argv[] = {arg0, nullptr};
    std::ostringstream out;
    const int status = run_window_module(1, argv, std::nullopt,
                                         util::ModuleSearch{root_ / "bin" / "vellumark", {}},
                                         util::system_linker(), out);
    err = out.str();
    return status;
  }

  fs::path root_;
};

TEST_F(WindowModuleTest, MissingModule) {
  std::string err;
  EXPECT_EQ(run(err), 1);
  // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
  // "starts with".
  EXPECT_EQ(err.rfind("Cannot open the window: vellumark-window.so was not found (looked in " +
                          (root_ / "bin").string(), 0),
            0u)
      << err;
  EXPECT_EQ(err.back(), '\n');
}

TEST_F(WindowModuleTest, BrokenModule) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before run looks at it.
  std::ofstream(root_ / "bin" / kWindowModuleFileName) << "not a shared library";
  std::string err;
  EXPECT_EQ(run(err), 1);
  EXPECT_EQ(err.rfind("Cannot open the window: " + (root_ / "bin" / kWindowModuleFileName).string() +
                          " could not be loaded: ", 0),
            0u)
      << err;
}

// A real shared library without the window's entry point (this build's image module).
TEST_F(WindowModuleTest, ModuleWithoutEntryPoint) {
  const auto image = util::find_module("vellumark-image.so", util::build_module_search());
  ASSERT_TRUE(image) << "the image module of this build is missing";
  // Under the window module's name the copy is found and loads as a real library, so the failure
  // comes later, when the entry point is looked up.
  fs::copy_file(*image, root_ / "bin" / kWindowModuleFileName);
  std::string err;
  EXPECT_EQ(run(err), 1);
  EXPECT_NE(err.find("undefined symbol: vellumark_window_run"), std::string::npos) << err;
}

}  // namespace
}  // namespace cli

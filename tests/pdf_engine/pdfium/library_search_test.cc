// The library search: which directory wins, in a temporary tree holding copies of the library.
#include "pdf_engine/pdfium/library_search.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"

namespace pdfium = pdf_engine::pdfium;
namespace fs = std::filesystem;

namespace {

// Runs the test inside `dir` and returns to the previous working directory afterwards.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~WorkingDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// The tree: <root>/work is the working directory (with work/dev and work/lib as the two
// working-directory folders), <root>/app/bin holds the executable, <root>/app/Frameworks and
// <root>/app/Resources the bundle folders.
struct Tree {
  fixtures::TempDir root;
  fs::path work = root / "work";
  fs::path exe = root.path() / "app" / "bin" / "vellumark";
  Tree() {
    for (const char* d : {"work/dev", "work/lib", "app/bin", "app/Frameworks", "app/Resources"})
      fs::create_directories(root / d);
    std::ofstream(exe) << "exe";
  }
  // Puts a copy of the real library (any file will do for the search) into `dir`.
  void place(const std::string& dir) const {
    fs::copy_file(fs::path(VM_SOURCE_DIR) / "lib" / pdfium::kLibraryFileName,
                  root.path() / dir / pdfium::kLibraryFileName);
  }
  pdfium::SearchSettings settings(bool dev_search = true) const {
    return {"dev", dev_search, exe};
  }
};

struct SearchCase {
  const char* name;
  std::vector<std::string> copies;  // directories of the tree holding the library
  bool dev_search;
  std::string expected;             // the directory found, relative to the tree; "" = none
};

}  // namespace

TEST(LibrarySearch, FirstDirectoryHoldingTheFileWins) {
  const std::vector<SearchCase> cases = {
      {"only lib under the working directory", {"work/lib"}, true, "work/lib"},
      {"development folder before the executable's", {"app/bin", "work/dev"}, true, "work/dev"},
      {"development folder before lib", {"work/lib", "work/dev"}, true, "work/dev"},
      {"lib before the executable's", {"app/bin", "work/lib"}, true, "work/lib"},
      {"executable's before Frameworks", {"app/Frameworks", "app/bin"}, true, "app/bin"},
      {"Frameworks before Resources", {"app/Resources", "app/Frameworks"}, true, "app/Frameworks"},
      {"Resources last", {"app/Resources"}, true, "app/Resources"},
      {"installed build ignores the working directory", {"work/dev", "work/lib"}, false, ""},
      {"installed build finds it beside the executable", {"work/dev", "app/bin"}, false, "app/bin"},
      {"nowhere", {}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    for (const auto& dir : c.copies) tree.place(dir);
    WorkingDirectory cwd(tree.work);
    const auto found = pdfium::find_library(tree.settings(c.dev_search));
    if (c.expected.empty()) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->filename(), pdfium::kLibraryFileName);
    EXPECT_TRUE(fs::equivalent(*found, tree.root / c.expected / pdfium::kLibraryFileName))
        << *found;
  }
}

TEST(LibrarySearch, WorkingDirectoryCandidatesAreRelative) {
  Tree tree;
  const auto dirs = pdfium::library_directories(tree.settings());
  ASSERT_EQ(dirs.size(), 5u);
  EXPECT_EQ(dirs[0], fs::path("dev"));
  EXPECT_EQ(dirs[1], fs::path("lib"));
  EXPECT_EQ(dirs[2], tree.exe.parent_path());
}

TEST(LibrarySearch, UnknownExecutableSkipsItsThreeDirectories) {
  EXPECT_EQ(pdfium::library_directories({"lib", true, std::nullopt}),
            (std::vector<fs::path>{"lib", "lib"}));
  EXPECT_EQ(pdfium::library_directories({"lib", true, fs::path("vellumark")}),
            (std::vector<fs::path>{"lib", "lib"}));
  EXPECT_TRUE(pdfium::library_directories({"lib", false, std::nullopt}).empty());
}

TEST(LibrarySearch, SymbolicLinksAreFollowed) {
  Tree tree;
  tree.place("app/Resources");
  fs::create_symlink(tree.root / "app/Resources" / pdfium::kLibraryFileName,
                     tree.root / "work/lib" / pdfium::kLibraryFileName);
  // A link to nothing is no library: the search goes on to the next directory.
  fs::create_symlink(tree.root / "missing.so", tree.root / "work/dev" / pdfium::kLibraryFileName);
  WorkingDirectory cwd(tree.work);
  const auto found = pdfium::find_library(tree.settings());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, fs::path("lib") / pdfium::kLibraryFileName);
}

TEST(LibrarySearch, ThisBuildKnowsTheRepositoryLibFolderAndTheExecutable) {
  const auto settings = pdfium::build_search_settings();
  EXPECT_EQ(settings.dev_library_dir, fs::path("lib"));
  ASSERT_TRUE(settings.executable.has_value());
  EXPECT_TRUE(fs::equivalent(*settings.executable, fs::path("/proc/self/exe")));
}

TEST(LibrarySearch, NotFoundTextNamesTheDevelopmentFolder) {
  EXPECT_EQ(pdfium::library_not_found_text({"lib", true, std::nullopt}),
            "Could not find PDFium library. Place libpdfium.so (Linux), libpdfium.dylib (macOS) "
            "or pdfium.dll (Windows) in lib/");
}

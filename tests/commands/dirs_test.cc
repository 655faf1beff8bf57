// The remembered open and save directories: lenient reading, best-effort writing.
#include "commands/dirs.h"

#include <gtest/gtest.h>

#include "commands/error.h"
#include "library_test_support.h"

namespace commands::dirs {
namespace {

using vm_test::read_all;
using vm_test::write_all;

// Checks the file that remembers the last open and save directories, each test working in its own
// temporary data directory. Reading gives an empty value for a missing or damaged file, and saving
// swallows its errors, so neither can stop a command. A change is made by loading, setting one
// entry and saving the whole value again.
struct DataDir {
  vm_test::TempDir root;
  // Declared after `root`, whose path it uses; on destruction the variable is restored before the
  // directory goes.
  vm_test::ScopedEnv env{"VELLUMARK_DATA_DIR", (root.path() / "data").c_str()};
  std::filesystem::path file() const { return root.path() / "data" / "last_directories.json"; }
};

TEST(DirsTest, LoadIsLenient) {
  struct Case {
    const char* what;
    std::optional<std::string> content;
    LastDirectories want;
  };
  // A file counts as a whole or not at all: with `open` set to 7, the good `save` is dropped too.
  const Case cases[] = {
      {"no file", std::nullopt, {}},
      {"both set", R"({"open": "/a", "save": "/b"})", {"/a", "/b"}},
      {"nulls", R"({"open": null, "save": "/b"})", {std::nullopt, "/b"}},
      {"one key", R"({"save": "/b"})", {std::nullopt, "/b"}},
      {"extra key ignored", R"({"open": "/a", "zoom": 3})", {"/a", std::nullopt}},
      {"invalid JSON", R"({"open": "/a")", {}},
      {"trailing text", R"({"open": "/a"} x)", {}},
      {"not an object", R"(["/a"])", {}},
      {"wrong type", R"({"open": 7, "save": "/b"})", {}},
      {"empty file", "", {}},
      {"a key given twice", R"({"open": "/a", "open": "/b", "save": "/c"})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataDir dir;
    // Without content nothing is created, not even the data directory.
    if (c.content) write_all(dir.file(), *c.content);
    EXPECT_EQ(load_dirs(), c.want);
  }
}

TEST(DirsTest, SaveWritesPrettyObjectAndCreatesTheDirectory) {
  DataDir dir;
  save_dirs({"/home/u/in", std::nullopt});
  EXPECT_EQ(read_all(dir.file()), "{\n  \"open\": \"/home/u/in\",\n  \"save\": null\n}");
  // Updating one entry keeps the other, as the commands do.
  LastDirectories d = load_dirs();
  d.save = "/home/u/out";
  save_dirs(d);
  EXPECT_EQ(load_dirs(), (LastDirectories{"/home/u/in", "/home/u/out"}));
}

TEST(DirsTest, DamagedFileIsReplacedAndExtraKeysDropped) {
  DataDir dir;
  write_all(dir.file(), R"({"open": "/a", "extra": true})");
  LastDirectories d = load_dirs();
  d.save = "/s";
  save_dirs(d);
  // The file is written anew from the two known entries, so `extra` is gone.
  EXPECT_EQ(read_all(dir.file()), "{\n  \"open\": \"/a\",\n  \"save\": \"/s\"\n}");

  write_all(dir.file(), "garbage");
  d = load_dirs();
  EXPECT_EQ(d, LastDirectories{});
  d.open = "/o";
  save_dirs(d);
  EXPECT_EQ(load_dirs(), (LastDirectories{"/o", std::nullopt}));
}

TEST(DirsTest, FailuresNeverEscape) {
  {
    // With all three unset there is no place for the file: `dirs_path` throws, while loading and
    // saving absorb the error. The block restores them before the next case.
    vm_test::ScopedEnv a("VELLUMARK_DATA_DIR", nullptr);
    vm_test::ScopedEnv b("XDG_DATA_HOME", nullptr);
    vm_test::ScopedEnv c("HOME", nullptr);
    EXPECT_THROW(dirs_path(), CommandError);
    EXPECT_EQ(load_dirs(), LastDirectories{});
    EXPECT_NO_THROW(save_dirs({"/a", "/b"}));
  }
  vm_test::TempDir root;
  // A regular file stands where a parent directory is needed, so the data directory cannot be
  // created.
  write_all(root.path() / "file", "x");
  vm_test::ScopedEnv env("VELLUMARK_DATA_DIR", (root.path() / "file" / "data").c_str());
  EXPECT_NO_THROW(save_dirs({"/a", "/b"}));
  EXPECT_EQ(load_dirs(), LastDirectories{});
}

TEST(DirsTest, PathIsInTheDataDirectory) {
  DataDir dir;
  EXPECT_EQ(dirs_path(), dir.file());
}

}  // namespace
}  // namespace commands::dirs

// Whole-file replacement: the target changes only when the new content is complete.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"

namespace util {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicFile, WritesNewAndReplacesExistingFiles) {
  fixtures::TempDir dir;
  write_file_atomic(dir / "a.txt", "first");
  EXPECT_EQ(read_file(dir / "a.txt"), "first");
  ::chmod((dir / "a.txt").c_str(), 0640);
  write_file_atomic(dir / "a.txt", std::string("second\0with nul", 15));
  EXPECT_EQ(read_file(dir / "a.txt"), std::string("second\0with nul", 15));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
  write_file_atomic(dir / "empty.txt", "");
  EXPECT_EQ(read_file(dir / "empty.txt"), "");
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"a.txt", "empty.txt"}));
}

TEST(AtomicFile, TargetNamesNearTheFileNameLimitWork) {
  fixtures::TempDir dir;
  std::string name(250, 'n');
  name += ".pdf";  // 254 bytes, just under the usual 255-byte limit
  write_file_atomic(dir / name, "content");
  EXPECT_EQ(read_file(dir / name), "content");
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{name}));
}

TEST(AtomicFile, WritingThroughASymbolicLinkReplacesTheLinkedFile) {
  fixtures::TempDir dir;
  fs::create_directory(dir / "real");
  write_file_atomic(dir / "real" / "doc.pdf", "old");
  fs::create_symlink("real/doc.pdf", dir / "link.pdf");
  write_file_atomic(dir / "link.pdf", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(read_file(dir / "real" / "doc.pdf"), "new");
  EXPECT_EQ(names(dir / "real"), (std::vector<std::string>{"doc.pdf"}));
}

TEST(AtomicFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  fixtures::TempDir dir;
  write_file_atomic(dir / "a.txt", "old");
  EXPECT_THROW(replace_file_atomic(dir / "a.txt",
                                   [](const fs::path& temp) {
                                     std::FILE* f = std::fopen(temp.c_str(), "w");
                                     std::fputs("half", f);
                                     std::fclose(f);
                                     throw std::runtime_error("disk full");
                                   }),
               std::runtime_error);
  EXPECT_EQ(read_file(dir / "a.txt"), "old");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"a.txt"});
  // The temporary file lives beside the target, so the rename stays on one file system.
  fs::path seen;
  replace_file_atomic(dir / "b.txt", [&](const fs::path& temp) {
    seen = temp;
    std::FILE* f = std::fopen(temp.c_str(), "w");
    std::fputs("new", f);
    std::fclose(f);
  });
  EXPECT_EQ(seen.parent_path(), dir.path());
  EXPECT_EQ(read_file(dir / "b.txt"), "new");
}

TEST(AtomicFile, ErrorsCarryTheSystemText) {
  fixtures::TempDir dir;
  try {
    write_file_atomic(dir / "missing" / "a.txt", "x");
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "No such file or directory");
  }
  try {
    read_file(dir / "nothing.txt");
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "No such file or directory");
  }
  // A directory in the target's place is not replaced.
  fs::create_directory(dir / "d");
  EXPECT_THROW(write_file_atomic(dir / "d", "x"), FileError);
  EXPECT_TRUE(fs::is_directory(dir / "d"));
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"d"});
}

}  // namespace
}  // namespace util

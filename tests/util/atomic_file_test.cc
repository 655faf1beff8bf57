// Whole-file replacement: the target changes only when the new content is complete.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>

#include "fixtures/disk_limits.h"
#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"

namespace util {
namespace {

namespace fs = std::filesystem;

// Tests whole-file replacement on real directories: new content goes to a temporary file beside
// the target and takes its place only when complete. Failures are provoked by throwing callbacks,
// a file size limit and a small file system, and after each the old content must still be there.
// This helper returns a directory's entry names, sorted because iteration order is unspecified, so
// comparing the whole list also exposes leftover temporary files. The later tests cover clean-up
// of stale files, groups of writes committed together, and copying from an open descriptor.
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
  // The length is given because a plain literal would end at the NUL: 6 letters, the NUL and 8
  // more characters make 15.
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
  // A temporary name made of a dot, the full target name, .tmp- and six characters would be 12
  // bytes longer, 266 in all, and could not be created. The name has to be shortened for the
  // temporary file.
  name += ".pdf";  // 254 bytes, just under the usual 255-byte limit
  write_file_atomic(dir / name, "content");
  EXPECT_EQ(read_file(dir / name), "content");
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{name}));
}

TEST(AtomicFile, WritingThroughASymbolicLinkReplacesTheLinkedFile) {
  fixtures::TempDir dir;
  fs::create_directory(dir / "real");
  write_file_atomic(dir / "real" / "doc.pdf", "old");
  // The link's text is relative, so it resolves against the directory holding the link, not the
  // working directory. Renaming over link.pdf itself would replace the link with a regular file
  // and leave real/doc.pdf old.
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
                                     // The file is closed before the throw, so a half-written
                                     // temporary file really is on disk when the clean-up has to
                                     // remove it.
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
    // The parent directory does not exist, and the write reports that instead of creating it.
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

TEST(AtomicFile, AWriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
  // Content that fits the write buffer fails when it is flushed at the end; content larger
  // than the buffer fails part-way through.
  for (std::size_t size : {std::size_t{6000}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    fixtures::TempDir dir;
    write_file_atomic(dir / "a.pdf", "old content");
    const std::string big(size, 'x');
    std::string reason, described;
    fs::path named;
    {
      // The limit of 4096 bytes is below both sizes. It lives in its own block, and the results
      // are kept in variables outside, so that the checks and their output run after it has gone
      // out of scope.
      fixtures::FileSizeLimit limit(4096);
      try {
        write_file_atomic(dir / "a.pdf", big);
      } catch (const FileError& e) {
        reason = e.what();
        named = e.path();
        described = e.describe();
      }
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(named, dir / "a.pdf") << "the target is named, not the temporary file";
    EXPECT_EQ(described, (dir / "a.pdf").string() + ": File too large");
    EXPECT_EQ(read_file(dir / "a.pdf"), "old content");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"a.pdf"});
  }
}

TEST(AtomicFile, AFullFileSystemGivesNoSpaceLeftAndKeepsTheOldFile) {
  fixtures::TempDir dir;
  fixtures::SmallFileSystem small(dir / "small");
  // Mounting needs rights that a test machine may not give, so the test is skipped there instead
  // of failing.
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  write_file_atomic(dir / "small" / "a.pdf", "old content");
  // Streamed in small pieces, as the PDF writer does, and in one piece.
  for (bool streamed : {true, false}) {
    SCOPED_TRACE(streamed);
    try {
      if (streamed) {
        write_file_atomic(dir / "small" / "a.pdf", [](TempFile& f) {
          // 20000 pieces of 10 bytes make 200000, the same total as the single string below, so
          // both rounds overrun the file system alike.
          for (int i = 0; i < 20000; ++i) f.write("0123456789");
        });
      } else {
        write_file_atomic(dir / "small" / "a.pdf", std::string(200000, 'x'));
      }
      ADD_FAILURE() << "the write succeeded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.describe(), (dir / "small" / "a.pdf").string() + ": No space left on device");
    }
    EXPECT_EQ(read_file(dir / "small" / "a.pdf"), "old content");
    // A temporary file left here would also keep the space taken and spoil the next round, which
    // starts from the same small file system.
    EXPECT_EQ(names(dir / "small"), std::vector<std::string>{"a.pdf"});
  }
}

TEST(AtomicFile, AFailingFillRemovesTheTemporaryFile) {
  fixtures::TempDir dir;
  write_file_atomic(dir / "a.txt", "old");
  EXPECT_THROW(write_file_atomic(dir / "a.txt",
                                 [](TempFile& f) {
                                   f.write(std::string(100000, 'h'));
                                   throw std::runtime_error("the writer gave up");
                                 }),
               std::runtime_error);
  EXPECT_EQ(read_file(dir / "a.txt"), "old");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicFile, StaleTemporaryFilesOfOursAreRemovedByTheNextWrite) {
  fixtures::TempDir dir;
  const auto make = [&](const std::string& name, int minutes_old) {
    std::ofstream(dir / name) << "left over";
    // Back-dates the file by setting its access and modification times, so age can be tested
    // without waiting: 11 minutes becomes 660 seconds before now.
    const std::time_t when = std::time(nullptr) - minutes_old * 60;
    const timeval times[2] = {{when, 0}, {when, 0}};
    ::utimes((dir / name).c_str(), times);
  };
  make(".doc.pdf.tmp-a1B2c3", 60);     // ours, old: removed
  make(".other.json.tmp-ZZZZZZ", 11);  // ours (any target), old: removed
  make(".doc.pdf.tmp-x9y8z7", 1);      // ours, recent (perhaps being written): kept
  make(".doc.pdf.tmp-abc", 60);        // not our pattern: kept
  make("doc.pdf.tmp-a1B2c3", 60);      // no leading dot: kept
  make(".doc.pdf.tmp-a1B2c$", 60);     // not our pattern: kept
  make("notes.txt", 60);
  fs::create_directory(dir / ".dir.tmp-AAAAAA");  // not a regular file: kept
  // Writing an unrelated target triggers the clean-up of the whole directory. Of the eight entries
  // made above two go and new.pdf is added, which leaves the seven listed below.
  write_file_atomic(dir / "new.pdf", "x");
  EXPECT_EQ(names(dir.path()),
            (std::vector<std::string>{".dir.tmp-AAAAAA", ".doc.pdf.tmp-a1B2c$", ".doc.pdf.tmp-abc",
                                      ".doc.pdf.tmp-x9y8z7", "doc.pdf.tmp-a1B2c3", "new.pdf",
                                      "notes.txt"}));
}

TEST(CommitGroup, FilesReachTheirTargetsOnlyWhenCommittedAndAFailureStaysWithItsFile) {
  fixtures::TempDir dir;
  write_file_atomic(dir / "a.txt", "old");
  // A directory with something in it can't be replaced by renaming a file over it, so this target
  // fails at commit time, not when it is written.
  fs::create_directories(dir / "taken" / "inside");  // a target that cannot be replaced
  CommitGroup group;
  {
    // While this object is in scope, write_file_atomic calls join the group instead of replacing
    // their targets; the calls themselves are unchanged.
    CommitGroup::Use use(group);
    write_file_atomic(dir / "a.txt", "new a");
    write_file_atomic(dir / "b.txt", "new b");
    write_file_atomic(dir / "taken", "never");
    write_file_atomic(dir / "b.txt", "newer b");  // the later write of a target wins
  }
  write_file_atomic(dir / "c.txt", "at once");  // outside the group: in place at once
  // Writes are counted, not targets: a.txt, b.txt twice and taken make 4, while c.txt was written
  // after the scope ended.
  EXPECT_EQ(group.size(), 4u);
  EXPECT_EQ(read_file(dir / "a.txt"), "old");
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  EXPECT_EQ(read_file(dir / "c.txt"), "at once");

  // The outcomes stand in the order of the writes, and an empty one means success. Index 2 is the
  // failed directory, and index 3, the second b.txt, shows that the commit carries on past a
  // failure.
  const auto outcome = group.commit();
  ASSERT_EQ(outcome.size(), 4u);
  EXPECT_FALSE(outcome[0]);
  EXPECT_FALSE(outcome[1]);
  ASSERT_TRUE(outcome[2]);
  EXPECT_EQ(outcome[2]->path(), dir / "taken");
  EXPECT_FALSE(outcome[3]);
  EXPECT_EQ(group.size(), 0u);
  EXPECT_EQ(read_file(dir / "a.txt"), "new a");
  EXPECT_EQ(read_file(dir / "b.txt"), "newer b");
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "taken"}));

  // A group given up before its commit leaves every target as it was and no temporary file.
  {
    CommitGroup dropped;
    // Declared after the group, so it is destroyed first and the group is no longer in use when it
    // is dropped.
    CommitGroup::Use use(dropped);
    write_file_atomic(dir / "a.txt", "lost");
    write_file_atomic(dir / "d.txt", "lost");
  }
  EXPECT_EQ(read_file(dir / "a.txt"), "new a");
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "taken"}));
}

TEST(AtomicFile, CopyFromTakesTheRestOfAnOpenFileAndSaysWhenItEndsEarly) {
  fixtures::TempDir dir;
  std::string source;
  // The repeating alphabet makes a copy from a slightly wrong offset visible: offset 10 must start
  // with k.
  for (int i = 0; i < 100000; ++i) source += static_cast<char>('a' + i % 26);
  write_file_atomic(dir / "source", source);
  struct Case {
    // The third case asks for 500 bytes with only 10 left after offset 99990, so the copy stops at
    // the end of the file and returns 10 instead of throwing.
    std::uint64_t skip, length, copied;
  } cases[] = {{0, 100000, 100000}, {10, 500, 500}, {99990, 500, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skip);
    const int fd = ::open((dir / "source").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // copy_from is given no offset and reads from the descriptor's current position, so the seek
    // decides where the copy starts.
    ASSERT_EQ(::lseek(fd, static_cast<off_t>(c.skip), SEEK_SET), static_cast<off_t>(c.skip));
    std::uint64_t copied = 0;
    write_file_atomic(dir / "out", [&](TempFile& f) {
      // The marks around the copy show that ordinary writes and copied bytes land in call order,
      // with nothing lost or overtaken at either edge.
      f.write("<");
      copied = f.copy_from(fd, c.length);
      f.write(">");
    });
    ::close(fd);
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(read_file(dir / "out"), "<" + source.substr(c.skip, c.copied) + ">");
  }
}

}  // namespace
}  // namespace util

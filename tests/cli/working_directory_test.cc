// The built program finds its own files (the default stamp library, the PDFium library) from any
// working directory, not only from the repository's.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"

namespace {

TEST(CliWorkingDirectory, BuiltProgramFindsItsFilesFromAnUnrelatedDirectory) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "one.pdf", 1);
  const std::string in_dir = "cd " + fixtures::quote(dir.path()) +
                             " && VELLUMARK_DATA_DIR=" + fixtures::quote(dir / "data") + " " +
                             fixtures::quote(VM_VELLUMARK_EXE);

  std::string list;
  ASSERT_EQ(fixtures::run(in_dir + " templates list 2>&1", &list), 0) << list;
  EXPECT_EQ(list.rfind("paid\n", 0), 0u) << list;

  std::string info;
  ASSERT_EQ(fixtures::run(in_dir + " info one.pdf 2>&1", &info), 0) << info;
  EXPECT_NE(info.find("\"page_count\":1"), std::string::npos) << info;
}

}  // namespace

// Runs the built command line as a user would, for the command-line tests.
#pragma once

#include <string>

#include "fixtures/pdf_fixtures.h"
#include "util/atomic_file.h"

namespace vm_test {

// What one run of vellumark gave back.
struct CliResult {
  int status;
  std::string out, err;
};

// Runs the built vellumark (VM_VELLUMARK_EXE) with `args`, already shell-quoted where needed;
// standard output and standard error are kept apart.
inline CliResult vellumark(const std::string& args) {
  fixtures::TempDir dir;
  const std::string cmd = "(" + fixtures::quote(VM_VELLUMARK_EXE) + " " + args + " >" +
                          fixtures::quote(dir / "out") + " 2>" + fixtures::quote(dir / "err") + ")";
  const int status = fixtures::run(cmd);
  return {status, util::read_file(dir / "out"), util::read_file(dir / "err")};
}

}  // namespace vm_test

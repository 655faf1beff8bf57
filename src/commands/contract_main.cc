// vm_contract OUT.ts: writes the interface's contract module (commands/contract.h). The file is
// rewritten only when its text changes, so an unchanged contract does not rebuild the bundle.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/contract.h"
#include "util/atomic_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vm_contract OUT.ts\n");
    return 2;
  }
  try {
    const std::string text = commands::contract::typescript();
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream old;
    if (in) old << in.rdbuf();
    if (in && old.str() == text) return 0;
    util::write_file_atomic(argv[1], text);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vm_contract: %s\n", e.what());
    return 1;
  }
}

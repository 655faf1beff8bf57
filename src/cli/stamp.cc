#include <ostream>

#include "cli/cli.h"

namespace cli {

int cmd_stamp(const Args&, std::ostream&, std::ostream& err) {
  err << "vellumark stamp: not available in this build yet\n";
  return 2;
}

}  // namespace cli

#include <ostream>

#include "cli/cli.h"

namespace cli {

int cmd_templates(const Args&, std::ostream&, std::ostream& err) {
  err << "vellumark templates: not available in this build yet\n";
  return 2;
}

}  // namespace cli

// `vellumark info IN.pdf`: the document's description (DocumentInfo) as compact JSON.
#include <exception>
#include <ostream>

#include "cli/cli.h"
#include "commands/pages.h"
#include "pdf_engine/model/json.h"

namespace cli {

int cmd_info(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    err << "Usage: vellumark info IN.pdf\n";
    return 2;
  }
  try {
    out << pdf_engine::model::to_json(commands::pages::describe_document(args[0])) << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

}  // namespace cli

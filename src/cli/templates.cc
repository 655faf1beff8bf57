// `vellumark templates list | export ID FILE | import FILE`: the template library from a
// terminal, over the same functions the interface's commands use.
#include <exception>
#include <ostream>

#include "cli/cli.h"
#include "commands/error.h"
#include "commands/stamps.h"
#include "commands/transfer.h"

namespace cli {
namespace {

constexpr const char* kTemplatesUsage =
    "Usage: vellumark templates list | export ID FILE | import FILE\n";

int usage(std::ostream& err) {
  err << kTemplatesUsage;
  return 2;
}

}  // namespace

int cmd_templates(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err);
  const std::string& action = args[0];
  try {
    if (action == "list" && args.size() == 1) {
      for (const auto& t : commands::stamps::get_stamps()) out << t.id << "\n";
      return 0;
    }
    if (action == "export" && args.size() == 3) {
      // The file argument is a native path: no dialog, so no URL handling either.
      const auto t = commands::transfer::find_listed_template(args[1]);
      commands::transfer::write_template_file(t, args[2]);
      return 0;
    }
    if (action == "import" && args.size() == 2) {
      const auto t = commands::transfer::read_template_file(args[1]);
      commands::stamps::save_stamp_template(t);
      out << t.id << "\n";
      return 0;
    }
  } catch (const commands::CommandError& e) {
    err << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "vellumark templates: " << e.what() << "\n";
    return 1;
  }
  return usage(err);
}

}  // namespace cli

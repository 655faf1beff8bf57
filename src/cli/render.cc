// `vellumark render IN.pdf --page N [--scale S] -o OUT.png`: one page as a PNG file, through
// the same function as `get_page`. N counts from 1, like other PDF tools.
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "cli/cli.h"
#include "commands/pages.h"
#include "util/atomic_file.h"
#include "util/base64.h"

namespace cli {
namespace {

constexpr const char* kRenderUsage =
    "Usage: vellumark render IN.pdf --page N [--scale S] -o OUT.png  (N counts from 1)\n";

struct RenderArgs {
  std::string input;
  uint64_t page = 0;  // 1-based
  double scale = 1.0;
  std::string output;
};

// A whole decimal number >= 1, or none.
std::optional<uint64_t> parse_page(const std::string& text) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const uint64_t value = std::stoull(text);
  if (value == 0) return std::nullopt;
  return value;
}

// A whole-text decimal number (its range is the renderer's to judge), or none.
std::optional<double> parse_scale(const std::string& text) {
  try {
    size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<RenderArgs> parse(const Args& args) {
  RenderArgs r;
  bool have_page = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--page" && has_value) {
      const auto page = parse_page(args[++i]);
      if (!page) return std::nullopt;
      r.page = *page;
      have_page = true;
    } else if (a == "--scale" && has_value) {
      const auto scale = parse_scale(args[++i]);
      if (!scale) return std::nullopt;
      r.scale = *scale;
    } else if ((a == "-o" || a == "--output") && has_value) {
      r.output = args[++i];
    } else if (!a.empty() && a[0] != '-' && r.input.empty()) {
      r.input = a;
    } else {
      return std::nullopt;
    }
  }
  if (r.input.empty() || r.output.empty() || !have_page) return std::nullopt;
  return r;
}

// The engine names a missing page by its 0-based index; on the command line pages count from
// 1, so the error names the page as the user typed it.
std::string with_page_number(const std::string& text, uint64_t page) {
  const std::string engine = "Failed to get page " + std::to_string(page - 1) + ": ";
  if (text.rfind(engine, 0) != 0) return text;
  return "Failed to get page " + std::to_string(page) + ": " + text.substr(engine.size());
}

}  // namespace

int cmd_render(const Args& args, std::ostream&, std::ostream& err) {
  const auto r = parse(args);
  if (!r) {
    err << kRenderUsage;
    return 2;
  }
  try {
    const std::string text = commands::pages::get_page(r->input, r->page - 1, r->scale);
    const auto png = util::base64_decode(text);
    if (!png) throw std::runtime_error("Failed to encode PNG: invalid page image text");
    util::write_file_atomic(r->output, *png);
    return 0;
  } catch (const util::FileError& e) {
    err << "Failed to write PNG: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << with_page_number(e.what(), r->page) << "\n";
    return 1;
  }
}

}  // namespace cli

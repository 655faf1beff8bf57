#include "commands/batch.h"

#include "commands/error.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"
#include "util/utf8.h"

namespace commands::batch {
namespace fs = std::filesystem;

namespace {

// Whether two paths name the same file: the same normalised absolute path, or (when both
// exist) the same file through links.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec1, ec2;
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec1), ec1);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec2), ec2);
  if (!ec1 && !ec2 && ca == cb) return true;
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

fs::path output_name(const fs::path& source) {
  const fs::path name = source.filename();
  std::string stem = "output";
  if (!name.empty() && name != "." && name != "..") {
    const std::string s = name.stem().native();
    if (!s.empty() && util::is_valid_utf8(s)) stem = s;
  }
  return fs::path(stem + "_stamped.pdf");
}

std::vector<fs::path> output_paths(const std::vector<fs::path>& sources, const fs::path& out_dir) {
  std::vector<fs::path> out;
  out.reserve(sources.size());
  for (const auto& s : sources) out.push_back(out_dir / output_name(s));
  return out;
}

void refuse_outputs_that_are_sources(const std::vector<fs::path>& sources,
                                     const std::vector<fs::path>& outputs) {
  for (const auto& out : outputs) {
    for (const auto& src : sources) {
      if (same_file(out, src)) {
        throw CommandError("Output file would replace a source file: " + util::path_text(out));
      }
    }
  }
}

std::vector<fs::path> stamp_files(const std::vector<fs::path>& sources, const fs::path& out_dir,
                                  const std::vector<pdf_engine::model::SaveStamp>& stamps,
                                  bool flatten) {
  const auto outputs = output_paths(sources, out_dir);
  refuse_outputs_that_are_sources(sources, outputs);
  std::vector<fs::path> written;
  written.reserve(outputs.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    if (flatten) {
      pdf_engine::flatten::flatten_and_save(sources[i], outputs[i], stamps);
    } else {
      pdf_engine::annotate::write_annotations(sources[i], outputs[i], stamps);
    }
    written.push_back(outputs[i]);
  }
  return written;
}

}  // namespace commands::batch

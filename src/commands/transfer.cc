/*
 * Carries stamp templates and pictures across the border between user files and the library. Each
 * dialog function picks a path and then hands over to the path-based functions, which do the
 * checking, reading and writing and can be used without a dialog. Failures of the file, JSON and
 * image helpers are caught where they happen and rethrown as CommandError with a prefix naming the
 * step that failed. A template is checked completely before it is saved to the library, and a
 * picture is always re-encoded as PNG.
 */
#include "commands/transfer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <string_view>

#include "commands/error.h"
#include "commands/stamps.h"
#include "commands/template_problems.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/image.h"
#include "util/utf8.h"

namespace commands::transfer {
namespace fs = std::filesystem;
namespace model = pdf_engine::model;

namespace {

DialogOptions json_dialog(std::optional<std::string> suggested_name = std::nullopt) {
  DialogOptions options;
  options.filters = {{"JSON Files", {"json"}}};
  options.suggested_name = std::move(suggested_name);
  return options;
}

DialogOptions image_dialog() {
  DialogOptions options;
  options.filters = {{"Images", {"png", "jpg", "jpeg", "gif", "bmp"}}};
  return options;
}

// Reads at most 512,001 bytes of a regular file no larger than the limit. Checking the size
// before reading keeps a huge file (or a device that never ends) from being read at all; the
// read cap catches a file that grew in between.
std::string read_image_file(const fs::path& path) {
  struct stat st {};
  // stat() follows symbolic links, so the checks below apply to the file a link points to.
  if (::stat(path.c_str(), &st) != 0) {
    throw CommandError("Failed to read image: " + std::string(std::strerror(errno)));
  }
  // Directories are caught apart from other non-regular files so that the message is the system's
  // own text for EISDIR.
  if (S_ISDIR(st.st_mode)) throw CommandError("Failed to read image: " + std::string(std::strerror(EISDIR)));
  if (!S_ISREG(st.st_mode)) throw CommandError("Failed to read image: not a regular file");
  if (static_cast<uint64_t>(st.st_size) > kMaxImageFileBytes) {
    throw CommandError("Image too large (max 500KB)");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("Failed to read image: " + std::string(std::strerror(errno)));
  // One byte of room beyond the limit tells a file of exactly 512,000 bytes, which is accepted,
  // from a longer one, which fills the buffer and is refused below.
  std::string bytes(kMaxImageFileBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
  // normal case here; only the bad bit means a read error. gcount() then gives the real length.
  if (in.bad()) throw CommandError("Failed to read image: " + std::string(std::strerror(errno)));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > kMaxImageFileBytes) throw CommandError("Image too large (max 500KB)");
  return bytes;
}

}  // namespace

std::string export_file_name(const StampTemplate& t) {
  std::string name;
  name.reserve(t.name.size());
  for (const char c : t.name) {
    // Compared as unsigned because bytes of non-ASCII UTF-8 characters can be negative as plain
    // char; they would then count as below 0x20 and be replaced by "_".
    const auto u = static_cast<unsigned char>(c);
    const bool refused = u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    name += refused ? '_' : c;
  }
  const auto kept = [](char c) { return c != ' ' && c != '.' && c != '\t'; };
  const auto first = std::find_if(name.begin(), name.end(), kept);
  const auto last = std::find_if(name.rbegin(), name.rend(), kept).base();
  // When every character is trimmed, `first` is the end and `last` the beginning, so the test
  // fails and the name becomes empty. A name such as " .A/B. " gives "A_B.json"; a name of dots
  // only falls back to the id.
  name = first < last ? std::string(first, last) : std::string();
  return (name.empty() ? t.id : name) + ".json";
}

StampTemplate find_listed_template(const std::string& id) {
  for (auto& t : stamps::get_stamps()) {
    if (t.id == id) return t;
  }
  throw CommandError("Template '" + id + "' not found");
}

void write_template_file(const StampTemplate& t, const fs::path& path) {
  // The text is complete before the file is touched, so a template that can't be serialized leaves
  // an existing file at `path` as it was.
  std::string text;
  try {
    text = model::to_json(t, model::Layout::Pretty);
  } catch (const std::exception& e) {
    throw CommandError("Failed to serialize template: " + std::string(e.what()));
  }
  try {
    util::write_file_atomic(path, text);
  } catch (const util::FileError& e) {
    throw CommandError("Failed to write template: " + e.describe());
  }
}

StampTemplate read_template_file(const fs::path& path) {
  // What is wrong is said in words and names the file (the user chose it in a dialog or typed it).
  const std::string name = util::path_text(path.filename());
  std::string text;
  try {
    text = util::read_file(path);
  } catch (const util::FileError& e) {
    throw CommandError("Could not read \u201c" + name + "\u201d: " + std::string(e.what()));
  }
  // Checked before parsing, so a file in another encoding gets this plain reason instead of a
  // parser message.
  if (!util::is_valid_utf8(text)) throw CommandError(not_a_template(name, "it is not UTF-8 text"));
  StampTemplate t;
  try {
    t = model::template_from_json(text);
  } catch (const model::JsonError& e) {
    throw CommandError(not_a_template(name, template_problem_in_words(e.what())));
  }
  // A key that is present but empty gets past the JSON reader, so the two are tested here.
  // find_listed_template() looks templates up by id, and export_file_name() builds on the name.
  if (t.id.empty()) throw CommandError(not_a_template(name, "the key \"id\" is empty"));
  if (t.name.empty()) throw CommandError(not_a_template(name, "the key \"name\" is empty"));
  return t;
}

std::string image_file_to_data_url(const fs::path& path) {
  const std::string bytes = read_image_file(path);
  util::Pixels pixels;
  try {
    // Decoding and scaling share one error text; encoding has its own below.
    pixels = util::decode_image(bytes);
    pixels = util::fit_within(pixels, kMaxImageSide, kMaxImageSide);
  } catch (const util::ImageError& e) {
    throw CommandError("Failed to decode image: " + std::string(e.what()));
  }
  std::string png;
  try {
    png = util::encode_png(pixels);
  } catch (const util::ImageError& e) {
    throw CommandError("Failed to encode image: " + std::string(e.what()));
  }
  return "data:image/png;base64," + util::base64_encode(png);
}

void export_stamp_template(Dialogs& dialogs, const std::string& id) {
  // Looked up once, before the dialog opens: the copy taken here is what gets written, whatever
  // happens to the library while the dialog is open.
  const StampTemplate t = find_listed_template(id);
  const auto chosen = dialogs.save_file(json_dialog(export_file_name(t)));
  if (!chosen) return;
  write_template_file(t, dialog_path(*chosen));
}

std::optional<StampTemplate> import_stamp_template(Dialogs& dialogs) {
  const auto chosen = dialogs.open_file(json_dialog());
  if (!chosen) return std::nullopt;
  // Throws on a bad file, so nothing reaches the library unless the template passed all checks.
  StampTemplate t = read_template_file(dialog_path(*chosen));
  stamps::save_stamp_template(t);
  return t;
}

std::optional<std::string> import_image_as_base64(Dialogs& dialogs) {
  const auto chosen = dialogs.open_file(image_dialog());
  if (!chosen) return std::nullopt;
  return image_file_to_data_url(dialog_path(*chosen));
}

}  // namespace commands::transfer

/*
 * Builds the palette from the shipped templates and the user's data files, and applies the changes
 * the user makes to it. Reading goes through read_data_file, which treats an absent file as empty,
 * and writing through write_data_file, which serializes before it touches the disk; both turn
 * lower-level errors into CommandError with the prefixes of the file concerned. get_stamps merges
 * the sources on each call, so a change shows up in the next call without any cache to refresh.
 * The changing commands hold the library lock from their first read to their last write.
 */
#include "commands/stamps.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <set>
#include <system_error>
#include <unordered_map>

#include "app/settings.h"
#include "commands/error.h"
#include "commands/library_lock.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"
#include "util/utf8.h"

namespace commands::stamps {
namespace fs = std::filesystem;
namespace model = pdf_engine::model;

namespace {

constexpr const char* kBundledRelative = "templates/default_stamps.json";

// Only looks the directory up; creating it is left to create_data_dir, so computing a path for
// reading need not change the disk.
fs::path data_dir() {
  std::string error;
  auto dir = app::data_dir(&error);
  if (!dir) throw CommandError("Failed to get app data dir: " + error);
  return *dir;
}

void create_data_dir(const fs::path& dir) {
  std::error_code ec;
  // A directory that already exists is not an error here, so this can be called before each write.
  fs::create_directories(dir, ec);
  if (ec) throw CommandError("Failed to create app data dir: " + ec.message());
}

// The prefixes of one data file's messages.
struct FileTexts {
  const char* read;       // "Failed to read user templates: "
  const char* parse;      // "Failed to parse user templates: "
  const char* serialize;  // "Failed to serialize templates: "
  const char* write;      // "Failed to write user templates: "
};

constexpr FileTexts kUserTexts{"Failed to read user templates: ", "Failed to parse user templates: ",
                               "Failed to serialize templates: ", "Failed to write user templates: "};
constexpr FileTexts kHiddenTexts{"Failed to read hidden stamps: ", "Failed to parse hidden stamps: ",
                                 "Failed to serialize hidden stamps: ",
                                 "Failed to write hidden stamps: "};
constexpr FileTexts kOrderTexts{"Failed to read stamp order: ", "Failed to parse stamp order: ",
                                "Failed to serialize stamp order: ", "Failed to write stamp order: "};
constexpr FileTexts kFieldTexts{"Failed to read field values: ", "Failed to parse field values: ",
                                "Failed to serialize field values: ",
                                "Failed to write field values: "};

// False both for an absent file and for a failed query. Links are followed, so a link whose target
// is gone counts as absent.
bool metadata_readable(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status);
}

// The file's text, or nullopt when its metadata cannot be read (normally: it does not exist).
std::optional<std::string> read_text(const fs::path& path, const char* read_prefix) {
  if (!metadata_readable(path)) return std::nullopt;
  std::string text;
  try {
    text = util::read_file(path);
  } catch (const util::FileError& e) {
    throw CommandError(read_prefix + std::string(e.what()));
  }
  // Checked before parsing, so badly encoded text is reported as a read failure with the read
  // prefix and not as a JSON syntax error.
  if (!util::is_valid_utf8(text)) {
    throw CommandError(read_prefix + std::string("stream did not contain valid UTF-8"));
  }
  return text;
}

template <typename T, typename Parse>
T read_data_file(const fs::path& path, const FileTexts& texts, Parse parse) {
  auto text = read_text(path, texts.read);
  // An absent file gives an empty list or map. A file that exists but has no content is different:
  // its empty text still goes to the parser.
  if (!text) return T{};
  try {
    return parse(*text);
  } catch (const model::JsonError& e) {
    throw CommandError(texts.parse + std::string(e.what()));
  }
}

template <typename T>
void write_data_file(const fs::path& path, const FileTexts& texts, const T& value) {
  // The whole text is built before the file is opened for writing, so a value that cannot be
  // serialized leaves the stored file as it was.
  std::string text;
  try {
    text = model::to_json(value, model::Layout::Pretty);
  } catch (const std::exception& e) {
    throw CommandError(texts.serialize + std::string(e.what()));
  }
  try {
    util::write_file_atomic(path, text);
  } catch (const util::FileError& e) {
    throw CommandError(texts.write + e.describe());
  }
}

// An absent file counts as success. A file that disappears between the check and the removal does
// too, because fs::remove reports that through its return value and not through ec.
void remove_if_present(const fs::path& path, const char* prefix) {
  if (!metadata_readable(path)) return;
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) throw CommandError(prefix + ec.message());
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// --- Paths -----------------------------------------------------------------------------------

fs::path user_templates_path() {
  // Loading the user's templates also comes through here, so even a plain read creates the
  // directory and can fail with the creation error.
  const fs::path dir = data_dir();
  create_data_dir(dir);
  return dir / "user_stamps.json";
}
fs::path hidden_stamps_path() { return data_dir() / "hidden_stamps.json"; }
fs::path stamp_order_path() { return data_dir() / "stamp_order.json"; }
fs::path field_values_path() { return data_dir() / "field_values.json"; }

// --- Internal operations --------------------------------------------------------------------

std::optional<fs::path> find_bundled_templates() {
  // Candidates in order of preference. For an executable in /opt/app/bin the first two are
  // /opt/app/bin/../Resources/templates/default_stamps.json and
  // /opt/app/bin/templates/default_stamps.json; the last two depend on the working directory.
  std::vector<fs::path> candidates;
  if (auto exe = app::executable_path(); exe && exe->has_parent_path()) {
    const fs::path dir = exe->parent_path();
    candidates.push_back(dir / "../Resources" / kBundledRelative);
    candidates.push_back(dir / kBundledRelative);
  }
  candidates.push_back(fs::path(kBundledRelative));
  candidates.push_back(fs::path("..") / kBundledRelative);
  // Existence alone decides: a candidate that exists but cannot be parsed makes
  // load_bundled_templates fail and does not lead on to the next one.
  for (const auto& candidate : candidates) {
    if (metadata_readable(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<StampTemplate> load_bundled_templates() {
  auto path = find_bundled_templates();
  // Unlike the user's files, the shipped library must exist; without it get_stamps and
  // delete_stamp_template fail.
  if (!path) throw CommandError("Could not find stamp templates file");
  std::string text;
  try {
    text = util::read_file(*path);
  } catch (const util::FileError& e) {
    throw CommandError("Failed to read templates: " + std::string(e.what()));
  }
  if (!util::is_valid_utf8(text)) {
    throw CommandError("Failed to read templates: stream did not contain valid UTF-8");
  }
  try {
    return model::templates_from_json(text);
  } catch (const model::JsonError& e) {
    throw CommandError("Failed to parse templates: " + std::string(e.what()));
  }
}

std::vector<StampTemplate> load_user_templates() {
  return read_data_file<std::vector<StampTemplate>>(
      user_templates_path(), kUserTexts,
      [](const std::string& text) { return model::templates_from_json(text); });
}

// Takes no lock itself. A caller that loads, changes and saves must hold LibraryLock across all
// three steps, as save_stamp_template does, or a change made in between is overwritten.
void save_user_templates(const std::vector<StampTemplate>& templates) {
  write_data_file(user_templates_path(), kUserTexts, templates);
}

std::vector<std::string> load_hidden_ids() {
  return read_data_file<std::vector<std::string>>(
      hidden_stamps_path(), kHiddenTexts,
      [](const std::string& text) { return model::strings_from_json(text); });
}

// --- Commands --------------------------------------------------------------------------------

std::vector<StampTemplate> get_stamps() {
  const auto bundled = load_bundled_templates();
  const auto user = load_user_templates();
  const auto hidden = load_hidden_ids();

  // A later user template with the same id wins.
  std::unordered_map<std::string, const StampTemplate*> overrides;
  // The map holds pointers into `user`, so that vector must not change while `overrides` is in
  // use.
  for (const auto& u : user) overrides[u.id] = &u;
  std::set<std::string> default_ids;
  for (const auto& b : bundled) default_ids.insert(b.id);

  std::vector<StampTemplate> result;
  // With defaults A, B, C, hidden B and user templates C' and D, this loop gives A, C' and the
  // next one adds D. An edited default thus keeps the default's place.
  for (const auto& b : bundled) {
    if (contains(hidden, b.id)) continue;
    auto it = overrides.find(b.id);
    result.push_back(it != overrides.end() ? *it->second : b);
  }
  for (const auto& u : user) {
    // The hidden list applies to user templates as well. Those with a default's id were already
    // dealt with in the loop above, so adding them here would show them twice.
    if (contains(hidden, u.id) || default_ids.count(u.id)) continue;
    result.push_back(u);
  }

  const auto order_path = stamp_order_path();
  if (!metadata_readable(order_path)) return result;
  const auto order = read_data_file<std::vector<std::string>>(
      order_path, kOrderTexts,
      [](const std::string& text) { return model::strings_from_json(text); });
  if (order.empty() || result.size() < 2) return result;

  // An id listed twice takes its last position; unlisted templates sort after all listed ones.
  std::unordered_map<std::string, uint64_t> position;
  // For the order [x, y, x] the positions are x = 2 and y = 1, so y comes before x. Ids that match
  // no template have no effect.
  for (size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
  auto key = [&](const StampTemplate& t) {
    auto it = position.find(t.id);
    return it == position.end() ? std::numeric_limits<uint64_t>::max() : it->second;
  };
  // Unlisted templates all share the largest key, and the stable sort keeps them in merged order:
  // A, B, C, D with the order [C, A] becomes C, A, B, D.
  std::stable_sort(result.begin(), result.end(),
                   [&](const StampTemplate& a, const StampTemplate& b) { return key(a) < key(b); });
  return result;
}

void save_stamp_template(const StampTemplate& t) {
  LibraryLock lock;
  auto user = load_user_templates();
  auto it = std::find_if(user.begin(), user.end(), [&](const StampTemplate& u) { return u.id == t.id; });
  if (it != user.end()) {
    *it = t;
  } else {
    user.push_back(t);
  }
  save_user_templates(user);
}

void delete_stamp_template(const std::string& id) {
  LibraryLock lock;
  // Loaded before anything is written, so a missing or broken shipped library stops the deletion
  // with both files unchanged.
  const auto bundled = load_bundled_templates();
  const bool is_default = std::any_of(bundled.begin(), bundled.end(),
                                      [&](const StampTemplate& b) { return b.id == id; });
  // A default cannot be removed from the shipped file, so its id is recorded as hidden. The user's
  // version goes too, below, or it would survive in the file without being shown.
  if (is_default) {
    auto hidden = load_hidden_ids();
    if (!contains(hidden, id)) {
      hidden.push_back(id);
      write_data_file(hidden_stamps_path(), kHiddenTexts, hidden);
    }
  }
  auto user = load_user_templates();
  std::erase_if(user, [&](const StampTemplate& u) { return u.id == id; });
  save_user_templates(user);
}

void reset_stamps_to_default() {
  LibraryLock lock;
  // The files are removed one after the other, and a failure stops the sequence: if the second
  // removal throws, the user templates are already gone and the order is still there.
  remove_if_present(user_templates_path(), "Failed to remove user stamps: ");
  remove_if_present(hidden_stamps_path(), "Failed to remove hidden stamps: ");
  remove_if_present(stamp_order_path(), "Failed to remove stamp order: ");
}

void set_stamp_order(const std::vector<std::string>& order) {
  LibraryLock lock;
  write_data_file(stamp_order_path(), kOrderTexts, order);
}

FieldValues get_field_values() {
  return read_data_file<FieldValues>(
      field_values_path(), kFieldTexts,
      [](const std::string& text) { return model::string_map_from_json(text); });
}

void save_field_values(const FieldValues& values) {
  LibraryLock lock;
  create_data_dir(data_dir());
  write_data_file(field_values_path(), kFieldTexts, values);
}

}  // namespace commands::stamps

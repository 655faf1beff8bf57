#include "commands/dirs.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "app/settings.h"
#include "commands/error.h"
#include "commands/library_lock.h"
#include "pdf_engine/model/json_value.h"
#include "util/atomic_file.h"

namespace commands::dirs {
namespace {

using Json = nlohmann::ordered_json;

// Reads one entry: absent or null is "not given"; any other non-string spoils the record.
bool read_entry(const Json& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

Json entry(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

std::filesystem::path dirs_path() {
  std::string error;
  auto dir = app::data_dir(&error);
  if (!dir) throw CommandError("Failed to get app data dir: " + error);
  return *dir / "last_directories.json";
}

LastDirectories load_dirs() noexcept {
  try {
    const std::string text = util::read_file(dirs_path());
    // Strict, like every record read: trailing text, a key given twice or a non-finite number
    // spoils the whole file.
    const Json json = pdf_engine::model::parse_json_strict(text);
    if (!json.is_object()) return {};
    LastDirectories dirs;
    if (!read_entry(json, "open", dirs.open) || !read_entry(json, "save", dirs.save)) return {};
    return dirs;
  } catch (...) {
    return {};
  }
}

void save_dirs(const LastDirectories& dirs) noexcept {
  try {
    LibraryLock lock;
    const auto path = dirs_path();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);  // failure shows at the write
    Json json = Json::object();
    json["open"] = entry(dirs.open);
    json["save"] = entry(dirs.save);
    // Invalid UTF-8 in a path text is replaced rather than failing the write.
    util::write_file_atomic(path, json.dump(2, ' ', false, Json::error_handler_t::replace));
  } catch (...) {
    // Best effort: the dialogs then simply open where the platform decides.
  }
}

void update_dirs(const std::function<void(LastDirectories&)>& change) noexcept {
  try {
    LibraryLock lock;
    LastDirectories dirs = load_dirs();
    change(dirs);
    save_dirs(dirs);
  } catch (...) {
    // Best effort, as saving is.
  }
}

}  // namespace commands::dirs

// Shared helpers of the library, directory and transfer tests: a temporary data directory
// (VELLUMARK_DATA_DIR), a temporary working directory holding a default library, small file
// helpers and a scripted Dialogs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dialogs.h"
#include "commands/error.h"
#include "fixtures/temp_dir.h"

namespace vm_test {

namespace fs = std::filesystem;

inline std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_all(const fs::path& p, std::string_view content) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The text of the commands::CommandError `f` throws, or "" when it does not throw.
template <typename F>
std::string error_of(F f) {
  try {
    f();
  } catch (const commands::CommandError& e) {
    return e.what();
  }
  return "";
}

// Sets an environment variable for the scope, restoring (or unsetting) it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

using fixtures::TempDir;

// Changes the working directory for the scope (tests in one binary run one at a time).
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() {
    std::error_code ec;
    fs::current_path(old_, ec);
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  fs::path old_;
};

// A minimal template in JSON: {"id": id, "name": name, "fields": [], "color": "#123456"}.
inline std::string template_json(const std::string& id, const std::string& name) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","fields":[],"color":"#123456"})";
}

inline std::string templates_json(const std::vector<std::pair<std::string, std::string>>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ",";
    out += template_json(list[i].first, list[i].second);
  }
  return out + "]";
}

// A data directory (VELLUMARK_DATA_DIR) under a temporary root, and a working directory whose
// templates/default_stamps.json is the given default library (or none).
class LibraryEnv {
 public:
  explicit LibraryEnv(std::optional<std::string> bundled)
      : data_(root_.path() / "data"),
        env_("VELLUMARK_DATA_DIR", data_.c_str()),
        cwd_((fs::create_directories(root_.path() / "work"), root_.path() / "work")) {
    if (bundled) write_all(root_.path() / "work" / "templates" / "default_stamps.json", *bundled);
  }
  const fs::path& data() const { return data_; }
  const fs::path& root() const { return root_.path(); }
  fs::path file(const char* name) const { return data_ / name; }

 private:
  TempDir root_;
  fs::path data_;
  ScopedEnv env_;
  ScopedCwd cwd_;
};

// Dialogs that answer from a script and record what they were asked.
class ScriptedDialogs : public commands::Dialogs {
 public:
  std::deque<std::optional<std::string>> answers;
  std::deque<std::optional<std::vector<std::string>>> file_lists;  // multi-select answers
  std::vector<std::pair<std::string, commands::DialogOptions>> calls;

  std::optional<std::string> open_file(const commands::DialogOptions& o) override {
    return answer("open_file", o);
  }
  std::optional<std::string> save_file(const commands::DialogOptions& o) override {
    return answer("save_file", o);
  }
  std::optional<std::string> pick_folder(const commands::DialogOptions& o) override {
    return answer("pick_folder", o);
  }
  std::optional<std::vector<std::string>> open_files(const commands::DialogOptions& o) override {
    calls.emplace_back("open_files", o);
    if (file_lists.empty()) {
      ADD_FAILURE() << "unexpected dialog: open_files";
      return std::nullopt;
    }
    auto a = file_lists.front();
    file_lists.pop_front();
    return a;
  }

 private:
  std::optional<std::string> answer(const char* kind, const commands::DialogOptions& o) {
    calls.emplace_back(kind, o);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << kind;
      return std::nullopt;
    }
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace vm_test

// The library's data files changed at the same moment by many threads and by several
// `vellumark templates import` processes: every change is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/dirs.h"
#include "commands/library_lock.h"
#include "commands/library_test_support.h"
#include "commands/settings.h"
#include "commands/stamps.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/model/json.h"

namespace commands {
namespace {

namespace model = pdf_engine::model;
using vm_test::LibraryEnv;

// Stresses the library's files with writers in threads and in separate processes, then checks that
// the end state holds every change. Each writer uses ids or keys of its own where a lost update
// must show, and shared ones where a duplicate must. A second test covers calls made while the
// thread already holds the lock.
model::StampTemplate make(const std::string& id) {
  model::StampTemplate t;
  t.id = id;
  t.name = "Name of " + id;
  t.color = "#123456";
  return t;
}

// A set hides duplicates, so the first test also compares the plain count.
std::set<std::string> user_ids() {
  std::set<std::string> ids;
  for (const auto& t : stamps::load_user_templates()) ids.insert(t.id);
  return ids;
}

TEST(LibraryStore, ThreadsAndProcessesChangingTheLibraryAtOnceLoseNothing) {
  LibraryEnv env(vm_test::templates_json({{"d0", "D0"}, {"d1", "D1"}, {"d2", "D2"}, {"d3", "D3"}}));
  stamps::get_stamps();  // creates the data directory, as the interface does first
  constexpr int kThreads = 6, kPerThread = 12, kProcesses = 6;

  // Template files for the processes to import.
  std::vector<std::string> files;
  for (int p = 0; p < kProcesses; ++p) {
    const auto file = env.root() / ("import" + std::to_string(p) + ".json");
    vm_test::write_all(file, model::to_json(make("imported" + std::to_string(p)),
                                            model::Layout::Pretty));
    files.push_back(file.string());
  }
  // Each import runs in the background. `wait` without operands returns 0, so a failed import
  // shows up as a missing id, not in the exit status.
  std::string script = "(";
  for (const auto& f : files) {
    script += fixtures::quote(VM_VELLUMARK_EXE) + " templates import " + fixtures::quote(f) +
              " >/dev/null & ";
  }
  script += "wait)";

  std::vector<std::thread> threads;
  // Run from a thread of its own so the processes overlap with the writers below.
  threads.emplace_back([&] { EXPECT_EQ(fixtures::run(script), 0); });
  for (int k = 0; k < kThreads; ++k) {
    threads.emplace_back([k] {
      for (int i = 0; i < kPerThread; ++i) {
        stamps::save_stamp_template(make("t" + std::to_string(k) + "_" + std::to_string(i)));
        // Six threads share four ids: 0 and 4 both delete d0, 1 and 5 both delete d1, so an id
        // could end up hidden twice.
        if (i == 3) stamps::delete_stamp_template("d" + std::to_string(k % 4));
        if (i == 5) stamps::set_stamp_order({"t" + std::to_string(k) + "_0"});
        if (i == 7) settings::update_settings({{"key" + std::to_string(k), i}});
        if (i == 9) {
          // Odd threads set `open`, even ones `save`. Which thread comes last is open, so only the
          // presence of both is checked.
          dirs::update_dirs([&](dirs::LastDirectories& d) {
            (k % 2 ? d.open : d.save) = "/dir" + std::to_string(k);
          });
        }
      }
    });
  }
  // The files are read only after all writers have ended.
  for (auto& t : threads) t.join();

  std::set<std::string> expected;
  // 6 threads with 12 templates each plus 6 imports make 78 ids.
  for (int k = 0; k < kThreads; ++k) {
    for (int i = 0; i < kPerThread; ++i) expected.insert("t" + std::to_string(k) + "_" + std::to_string(i));
  }
  for (int p = 0; p < kProcesses; ++p) expected.insert("imported" + std::to_string(p));
  EXPECT_EQ(user_ids(), expected);
  EXPECT_EQ(stamps::load_user_templates().size(), expected.size());  // none twice

  auto hidden = stamps::load_hidden_ids();
  // The order of deletion depends on thread timing.
  std::sort(hidden.begin(), hidden.end());
  EXPECT_EQ(hidden, (std::vector<std::string>{"d0", "d1", "d2", "d3"}));  // each once

  const auto stored = settings::load_settings();
  // Each thread stored `i` when it was 7.
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(stored.at("key" + std::to_string(k)), 7) << k;

  const auto dirs = dirs::load_dirs();
  EXPECT_TRUE(dirs.open && dirs.save);  // neither change undid the other
}

TEST(LibraryStore, TheLockIsTakenOnceByAThreadThatAlreadyHoldsIt) {
  LibraryEnv env(vm_test::templates_json({{"d0", "D0"}}));
  // Held to the end of the test; a lock that could not be taken again by its own thread would
  // block the calls below.
  LibraryLock outer;
  // Commands called under the lock (as the import command calls the library) do not wait on
  // themselves.
  stamps::save_stamp_template(make("inner"));
  settings::update_settings({{"x", 1}});
  EXPECT_EQ(user_ids(), std::set<std::string>{"inner"});
  EXPECT_TRUE(std::filesystem::exists(env.data() / ".lock"));
}

}  // namespace
}  // namespace commands

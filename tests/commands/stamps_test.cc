// The template library over temporary data directories: merge, hide, order, delete, reset,
// field values, malformed files and crash safety.
#include "commands/stamps.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "commands/error.h"
#include "library_test_support.h"
#include "pdf_engine/model/json.h"

namespace commands::stamps {
namespace {

using vm_test::error_of;
using vm_test::LibraryEnv;
using vm_test::read_all;
using vm_test::templates_json;
using vm_test::write_all;

// "id:name" of each listed template, in order.
std::vector<std::string> listed() {
  std::vector<std::string> out;
  for (const auto& t : get_stamps()) out.push_back(t.id + ":" + t.name);
  return out;
}

// Fields not set here keep the defaults of StampTemplate, so two calls with the same arguments
// compare equal, as the save test relies on.
StampTemplate make(const std::string& id, const std::string& name) {
  StampTemplate t;
  t.id = id;
  t.name = name;
  t.color = "#abcdef";
  return t;
}

// The names are the ids in capitals, so "b:B" in a listing is the default and "b:B1" a user
// version of it.
const std::string kDefaults =
    templates_json({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}});

TEST(StampsTest, GetStampsMergesHidesAndOrders) {
  struct Case {
    const char* what;
    // An absent value means that the file is not written at all, which is a different case from a
    // file holding an empty list.
    std::optional<std::string> user, hidden, order;
    std::vector<std::string> want;
  };
  // In the second case b keeps the second place and shows B2, the later of its two user versions.
  // x has no default to replace, so X1 and X2 are both listed after the defaults. In the order d,
  // a, d the last d counts: a comes first, then d, then the unlisted b and c.
  const Case cases[] = {
      {"no data files: defaults in file order", {}, {}, {}, {"a:A", "b:B", "c:C", "d:D"}},
      {"user version takes the default's place, extras follow, later duplicate of a default wins",
       templates_json({{"x", "X1"}, {"b", "B1"}, {"x", "X2"}, {"b", "B2"}}),
       {},
       {},
       {"a:A", "b:B2", "c:C", "d:D", "x:X1", "x:X2"}},
      {"hidden default stays hidden even with a user version; hidden user ids too",
       templates_json({{"b", "B1"}, {"y", "Y"}, {"z", "Z"}}),
       R"(["b", "z", "unknown"])",
       {},
       {"a:A", "c:C", "d:D", "y:Y"}},
      {"order c, a", {}, {}, R"(["c", "a"])", {"c:C", "a:A", "b:B", "d:D"}},
      {"an id listed twice takes its last position", {}, {}, R"(["d", "a", "d"])",
       {"a:A", "d:D", "b:B", "c:C"}},
      {"empty order changes nothing", {}, {}, "[]", {"a:A", "b:B", "c:C", "d:D"}},
      {"unknown ids in the order are ignored", {}, {}, R"(["zz", "b", "qq"])",
       {"b:B", "a:A", "c:C", "d:D"}},
      {"order applies to user templates too", templates_json({{"x", "X"}}), {}, R"(["x"])",
       {"x:X", "a:A", "b:B", "c:C", "d:D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryEnv env(kDefaults);
    if (c.user) write_all(env.file("user_stamps.json"), *c.user);
    if (c.hidden) write_all(env.file("hidden_stamps.json"), *c.hidden);
    if (c.order) write_all(env.file("stamp_order.json"), *c.order);
    EXPECT_EQ(listed(), c.want);
  }
}

TEST(StampsTest, MalformedFilesFailWithTheirTexts) {
  struct Case {
    const char* what;
    const char* file;  // in the data directory, or "default" for the library itself
    std::string content;
    std::string prefix;
  };
  // Invalid UTF-8 is reported as a failure to read, not to parse, so the encoding is checked as
  // part of reading the file. An empty file is an error too; only a missing one stands for no
  // entries.
  const Case cases[] = {
      {"user: not JSON", "user_stamps.json", "{oops", "Failed to parse user templates: "},
      {"user: empty file", "user_stamps.json", "", "Failed to parse user templates: "},
      {"user: missing color", "user_stamps.json", R"([{"id":"a","name":"A","fields":[]}])",
       "Failed to parse user templates: "},
      {"user: trailing text", "user_stamps.json", "[] x", "Failed to parse user templates: "},
      {"user: invalid UTF-8", "user_stamps.json", "[\"\xff\"]", "Failed to read user templates: "},
      {"hidden: object", "hidden_stamps.json", "{}", "Failed to parse hidden stamps: "},
      {"hidden: numbers", "hidden_stamps.json", "[1, 2]", "Failed to parse hidden stamps: "},
      {"order: not JSON", "stamp_order.json", "[\"a\",", "Failed to parse stamp order: "},
      {"order: null", "stamp_order.json", "null", "Failed to parse stamp order: "},
      {"default library: not JSON", "default", "[{]", "Failed to parse templates: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool is_default = std::string(c.file) == "default";
    // For the "default" case the broken text becomes the library itself and no data file is
    // written, so nothing else can cause the error.
    LibraryEnv env(is_default ? c.content : kDefaults);
    if (!is_default) write_all(env.file(c.file), c.content);
    const std::string error = error_of([] { get_stamps(); });
    EXPECT_TRUE(error.starts_with(c.prefix)) << error;
    EXPECT_GT(error.size(), c.prefix.size()) << "the reader's text is missing";
  }
}

TEST(StampsTest, UnreadableFilesAndMissingLibrary) {
  {
    SCOPED_TRACE("a data file that is a directory");
    LibraryEnv env(kDefaults);
    // Something exists at the path but cannot be read as a file. This must be an error and not be
    // taken for a missing file, or the user's templates would silently drop out of the list.
    std::filesystem::create_directories(env.file("user_stamps.json"));
    EXPECT_EQ(error_of([] { get_stamps(); }), "Failed to read user templates: Is a directory");
  }
  {
    SCOPED_TRACE("no default library anywhere");
    LibraryEnv env(std::nullopt);
    EXPECT_EQ(error_of([] { get_stamps(); }), "Could not find stamp templates file");
    // Deleting needs the default library as well, because a default is hidden while a user
    // template is only removed.
    EXPECT_EQ(error_of([] { delete_stamp_template("a"); }), "Could not find stamp templates file");
  }
  {
    SCOPED_TRACE("the library one level up (../templates) is found");
    LibraryEnv env(kDefaults);
    std::filesystem::create_directories(env.root() / "work" / "sub");
    // From work/sub the relative path ../templates leads to work/templates, where the library is
    // found.
    vm_test::ScopedCwd cwd(env.root() / "work" / "sub");
    EXPECT_EQ(listed().size(), 4u);
  }
}

TEST(StampsTest, DataDirectoryFailures) {
  {
    // With all three variables unset there is nothing to derive the data directory from. The block
    // ends before LibraryEnv is built, so the settings do not overlap.
    vm_test::ScopedEnv a("VELLUMARK_DATA_DIR", nullptr);
    vm_test::ScopedEnv b("XDG_DATA_HOME", nullptr);
    vm_test::ScopedEnv c("HOME", nullptr);
    const std::string error = error_of([] { user_templates_path(); });
    EXPECT_TRUE(error.starts_with("Failed to get app data dir: ")) << error;
    EXPECT_TRUE(error_of([] { get_field_values(); }).starts_with("Failed to get app data dir: "));
  }
  LibraryEnv env(kDefaults);
  // A regular file stands where a parent directory is needed. Creating the directory then fails
  // whatever the permissions are, even when the tests run as root.
  write_all(env.root() / "plain-file", "x");
  vm_test::ScopedEnv dir("VELLUMARK_DATA_DIR", (env.root() / "plain-file" / "data").c_str());
  const std::string error = error_of([] { save_field_values({{"k", "v"}}); });
  EXPECT_TRUE(error.starts_with("Failed to create app data dir: ")) << error;
  // Listing fails as well, because it creates the data directory before it reads.
  EXPECT_TRUE(error_of([] { get_stamps(); }).starts_with("Failed to create app data dir: "));
}

TEST(StampsTest, UserTemplatesPathCreatesTheDirectoryWithParents) {
  LibraryEnv env(kDefaults);
  vm_test::ScopedEnv dir("VELLUMARK_DATA_DIR", (env.root() / "deep" / "er" / "data").c_str());
  EXPECT_EQ(user_templates_path(), env.root() / "deep" / "er" / "data" / "user_stamps.json");
  EXPECT_TRUE(std::filesystem::is_directory(env.root() / "deep" / "er" / "data"));
  EXPECT_EQ(get_stamps().size(), 4u);
}

TEST(StampsTest, SaveReplacesInPlaceOrAppends) {
  LibraryEnv env(kDefaults);
  save_stamp_template(make("x", "X"));
  save_stamp_template(make("y", "Y"));
  save_stamp_template(make("b", "B-mine"));
  // Saving an id that is already in the file overwrites that record at its index, so x stays at 0
  // and the file holds three records, not four.
  save_stamp_template(make("x", "X-again"));
  const auto user = load_user_templates();
  ASSERT_EQ(user.size(), 3u);
  EXPECT_EQ(user[0], make("x", "X-again"));
  EXPECT_EQ(user[1].id, "y");
  EXPECT_EQ(user[2].id, "b");
  // The file order is x, y, b, but the listing follows the defaults first: b takes its default's
  // place and x and y come after d.
  EXPECT_EQ(listed(), (std::vector<std::string>{"a:A", "b:B-mine", "c:C", "d:D", "x:X-again", "y:Y"}));
  // The file is the pretty form of the records, whole.
  EXPECT_EQ(read_all(env.file("user_stamps.json")),
            pdf_engine::model::to_json(user, pdf_engine::model::Layout::Pretty));
  EXPECT_NE(read_all(env.file("user_stamps.json")).find("\n  {\n    \"id\": \"x\""),
            std::string::npos);
}

TEST(StampsTest, TemplatesKeepEveryValueThroughTheLibrary) {
  LibraryEnv env(kDefaults);
  // Uses the real shipped templates instead of kDefaults because they fill in more fields.
  // Comparing whole records then shows any value lost between saving and loading.
  const auto defaults = pdf_engine::model::templates_from_json(
      read_all(std::filesystem::path(VM_SOURCE_DIR) / "templates" / "default_stamps.json"));
  for (const auto& t : defaults) save_stamp_template(t);
  EXPECT_EQ(load_user_templates(), defaults);
}

TEST(StampsTest, DeleteHidesDefaultsOnceAndRemovesUserVersions) {
  LibraryEnv env(kDefaults);
  save_stamp_template(make("b", "B-mine"));
  save_stamp_template(make("x", "X"));
  save_stamp_template(make("x", "X2"));  // replaces: only one x
  // Saved before the deletions so that the end of the test can show that deleting leaves the order
  // file alone.
  set_stamp_order({"x", "b"});

  delete_stamp_template("b");
  // The second deletion finds b already hidden; the hidden list must still name it only once.
  delete_stamp_template("b");
  EXPECT_EQ(load_hidden_ids(), std::vector<std::string>{"b"});
  // The order asks for x and then b. b is hidden, so x comes first, followed by the remaining
  // defaults in file order.
  EXPECT_EQ(listed(), (std::vector<std::string>{"x:X2", "a:A", "c:C", "d:D"}));
  EXPECT_EQ(load_user_templates().size(), 1u);

  delete_stamp_template("x");  // a user template: not hidden, just removed
  EXPECT_EQ(load_hidden_ids(), std::vector<std::string>{"b"});
  EXPECT_TRUE(load_user_templates().empty());
  // The order file is left as it was.
  EXPECT_EQ(pdf_engine::model::strings_from_json(read_all(env.file("stamp_order.json"))),
            (std::vector<std::string>{"x", "b"}));
}

TEST(StampsTest, DeleteUnknownIdKeepsTheUserFile) {
  {
    LibraryEnv env(kDefaults);
    delete_stamp_template("nowhere");
    // Even with nothing to remove the user file is written, as an empty list. No hidden file
    // appears, since only ids of defaults are hidden.
    EXPECT_EQ(read_all(env.file("user_stamps.json")), "[]");
    EXPECT_FALSE(std::filesystem::exists(env.file("hidden_stamps.json")));
  }
  {
    LibraryEnv env(kDefaults);
    save_stamp_template(make("x", "X"));
    const std::string before = read_all(env.file("user_stamps.json"));
    delete_stamp_template("nowhere");
    EXPECT_EQ(read_all(env.file("user_stamps.json")), before);
  }
}

TEST(StampsTest, HiddenIdSavedStaysHiddenUntilReset) {
  LibraryEnv env(kDefaults);
  get_stamps();  // the interface lists the library first, which creates the data directory
  delete_stamp_template("c");
  // The new version is stored, but saving does not take the id off the hidden list, so c stays out
  // of the listing until the reset.
  save_stamp_template(make("c", "C-mine"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"a:A", "b:B", "d:D"}));
  // Written so that the checks after the reset can show that field values survive it, unlike the
  // three template files.
  save_field_values({{"date", "2026-01-02"}});
  set_stamp_order({"d"});

  reset_stamps_to_default();
  EXPECT_FALSE(std::filesystem::exists(env.file("user_stamps.json")));
  EXPECT_FALSE(std::filesystem::exists(env.file("hidden_stamps.json")));
  EXPECT_FALSE(std::filesystem::exists(env.file("stamp_order.json")));
  EXPECT_EQ(get_field_values(), (FieldValues{{"date", "2026-01-02"}}));
  EXPECT_EQ(listed(), (std::vector<std::string>{"a:A", "b:B", "c:C", "d:D"}));
  reset_stamps_to_default();  // nothing left to remove: still fine
}

TEST(StampsTest, ResetWithNoFilesSucceeds) {
  LibraryEnv env(kDefaults);
  EXPECT_NO_THROW(reset_stamps_to_default());
  EXPECT_EQ(listed().size(), 4u);
}

TEST(StampsTest, StampOrderIsStoredAsGiven) {
  LibraryEnv env(kDefaults);
  get_stamps();  // creates the data directory, as the interface does first
  // Repeated and unknown ids go into the file untouched and are sorted out only when listing. Here
  // zz is ignored and b counts at its last position, still before a, which gives b, a, c, d.
  set_stamp_order({"b", "zz", "b", "a"});
  EXPECT_EQ(read_all(env.file("stamp_order.json")), "[\n  \"b\",\n  \"zz\",\n  \"b\",\n  \"a\"\n]");
  EXPECT_EQ(listed(), (std::vector<std::string>{"b:B", "a:A", "c:C", "d:D"}));
}

TEST(StampsTest, FieldValuesAreReplacedNotMerged) {
  LibraryEnv env(kDefaults);
  EXPECT_TRUE(get_field_values().empty());
  save_field_values({});
  EXPECT_EQ(read_all(env.file("field_values.json")), "{}");
  save_field_values({{"date", "2026-12-15"}, {"by", "J. Doe"}});
  // This map has none of the earlier keys, so date and by must be gone afterwards.
  save_field_values({{"ref", "INV-7"}});
  EXPECT_EQ(get_field_values(), (FieldValues{{"ref", "INV-7"}}));
  // Field values must be strings; a number is refused, not converted.
  write_all(env.file("field_values.json"), R"({"a": 1})");
  const std::string error = error_of([] { get_field_values(); });
  EXPECT_TRUE(error.starts_with("Failed to parse field values: ")) << error;
}

TEST(StampsTest, FailedWriteLeavesTheOldFileIntact) {
  LibraryEnv env(kDefaults);
  save_stamp_template(make("x", "X"));
  const std::string before = read_all(env.file("user_stamps.json"));

  // The name alone is 64 KiB, far above the 4096 byte limit set below, so the write is sure to
  // break off after it has begun.
  StampTemplate big = make("y", std::string(64 * 1024, 'y'));
  std::string error;
  {
    // A file-size limit makes the write fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets an unprivileged
    // process raise the soft one again.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    error = error_of([&] { save_stamp_template(big); });
    // The limit holds for the whole process, so it is lifted before any check runs and before
    // anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
  }
  EXPECT_TRUE(error.starts_with("Failed to write user templates: ")) << error;
  // The file and the reason are named.
  EXPECT_TRUE(error.ends_with("user_stamps.json: File too large")) << error;
  EXPECT_EQ(read_all(env.file("user_stamps.json")), before);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(env.data())) {
    // The library's lock file stays; it is no temporary file.
    if (e.path().filename() != ".lock") names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"user_stamps.json"}) << "a temporary file was left";
  EXPECT_EQ(listed().back(), "x:X");
}

TEST(StampsTest, ShippedLibraryHasTheTenDefaults) {
  // Working directory: the repository root, as for every test binary.
  const auto ids = [] {
    std::vector<std::string> out;
    for (const auto& t : load_bundled_templates()) out.push_back(t.id);
    return out;
  }();
  // The order is compared too, because the order in this file is the one users see until they set
  // their own.
  EXPECT_EQ(ids, (std::vector<std::string>{"paid", "void", "copy", "draft", "final", "approved",
                                           "received", "for_review", "cfo_approved",
                                           "confidential"}));
}

}  // namespace
}  // namespace commands::stamps

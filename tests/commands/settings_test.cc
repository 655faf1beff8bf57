// The settings file: the Settings dialog's values checked and merged into settings.json, other
// keys (the automation switch, keys of other versions) kept.
#include "commands/settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/error.h"
#include "library_test_support.h"

namespace commands::settings {
namespace {

using vm_test::error_of;
using vm_test::read_all;
using vm_test::write_all;

// root comes before env because env's initializer uses its path. file() only names the settings
// file and creates nothing, so a test can check that it is absent.
struct DataDir {
  vm_test::TempDir root;
  vm_test::ScopedEnv env{"VELLUMARK_DATA_DIR", (root.path() / "data").c_str()};
  std::filesystem::path file() const { return root.path() / "data" / "settings.json"; }
};

TEST(SettingsTest, MissingFileHoldsNoSettings) {
  DataDir d;
  EXPECT_EQ(load_settings(), Json::object());
  EXPECT_FALSE(automation_setting());
}

TEST(SettingsTest, SavedInterfaceSettingsKeepTheOtherKeys) {
  DataDir d;
  write_all(d.file(), R"({"automation": true, "future_key": [1, 2]})");
  save_interface_settings({"DD.MM.YYYY", 1.5, "dark"});
  // Compared as parsed values, so this says nothing about the layout of the file, which is checked
  // separately below.
  EXPECT_EQ(load_settings(), Json::parse(R"({"automation": true, "future_key": [1, 2],)"
                                         R"("date_format": "DD.MM.YYYY", "default_zoom": 1.5,)"
                                         R"("theme": "dark"})"));
  EXPECT_TRUE(automation_setting());
  // Pretty, two spaces, as the library files.
  EXPECT_NE(read_all(d.file()).find("\n  \"date_format\": \"DD.MM.YYYY\""), std::string::npos);
}

TEST(SettingsTest, BadValuesAreRefusedAndNothingIsWritten) {
  struct Case {
    InterfaceSettings s;
    const char* error;
  };
  // Each row has one bad value among good ones, so the error must name exactly that key. NaN needs
  // its own row because every ordering comparison with it is false, and a check written as "below
  // minimum or above maximum" would let it pass.
  const Case cases[] = {
      {{"", 1, "system"}, "Invalid setting: date_format"},
      {{"   ", 1, "system"}, "Invalid setting: date_format"},
      {{std::string(65, 'D'), 1, "system"}, "Invalid setting: date_format"},
      {{"iso", 0.1, "system"}, "Invalid setting: default_zoom"},
      {{"iso", 5, "system"}, "Invalid setting: default_zoom"},
      {{"iso", std::nan(""), "system"}, "Invalid setting: default_zoom"},
      {{"iso", 1, "blue"}, "Invalid setting: theme"},
  };
  for (const auto& c : cases) {
    // A new directory for each case: it starts without a settings file, so one found afterwards
    // could only come from the refused save.
    DataDir d;
    EXPECT_EQ(error_of([&] { save_interface_settings(c.s); }), c.error);
    EXPECT_FALSE(std::filesystem::exists(d.file()));
  }
}

TEST(SettingsTest, ADamagedFileIsAnErrorForReadingAndCountsAsOffForAutomation) {
  DataDir d;
  // This is valid JSON but not an object, so the message is fixed text. The lone brace below fails
  // in the parser, whose own wording follows the prefix, and only the prefix is compared.
  write_all(d.file(), "[1, 2]");
  EXPECT_EQ(error_of([] { load_settings(); }), "Failed to parse settings: not a JSON object");
  EXPECT_FALSE(automation_setting());
  write_all(d.file(), "{");
  EXPECT_TRUE(error_of([] { load_settings(); }).starts_with("Failed to parse settings: "));
}

TEST(SettingsTest, OnlyTrueTurnsAutomationOnAndADamagedFileIsAnErrorForUpdates) {
  vm_test::LibraryEnv env(std::nullopt);
  struct Case {
    const char* text;
    bool on;
  };
  // Only the JSON value true counts; 1 and "true" are not converted. A repeated key reads as off
  // even though both of its values are true.
  const Case cases[] = {
      {R"({"automation":true})", true},   {R"({"automation":1})", false},
      {R"({"automation":"true"})", false}, {R"({"automation":null})", false},
      {R"([true])", false},                {"{not json", false},
      {R"({"automation":true,"automation":true})", false},
  };
  for (const Case& c : cases) {
    write_all(env.file("settings.json"), c.text);
    EXPECT_EQ(automation_setting(), c.on) << c.text;
  }
  write_all(env.file("settings.json"), "{not json");
  // An update merges into what the file holds, so it has to stop when the file cannot be parsed.
  // Starting from an empty object would overwrite the other settings in it.
  EXPECT_TRUE(error_of([] { update_settings({{"automation", true}}); })
                  .starts_with("Failed to parse settings: "));
  EXPECT_EQ(read_all(env.file("settings.json")), "{not json");  // left as it was
}

}  // namespace
}  // namespace commands::settings

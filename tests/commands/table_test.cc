// The command table: names, argument keys, where each command runs, argument reading and the
// one boundary that turns failures into error texts.
#include "commands/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "app/product.h"
#include "commands/library_test_support.h"

namespace commands {
namespace {

// Compares the registered command table with a hand-written contract, then runs commands by name
// and checks their replies. Most tests go through call(), which looks up a command and passes the
// raw argument text to dispatch, so results and failures alike come back as a Reply with a flag
// and a text. Tests that depend on stored library data create a LibraryEnv before their first call
// and keep it alive across calls, because later calls read what earlier ones saved. The automation
// tests instead vary the Context, with and without its callbacks.
struct Row {
  std::vector<std::string> keys;
  Runs runs;
  // Names listed here must also stand in keys, in the same relative order, because the test
  // collects both lists in one walk over a command's arguments. The default lets rows without
  // optional keys be written with two values.
  std::vector<std::string> optional = {};  // keys a call may leave out
};

// The contract with the page: every command, its argument keys in reading order, where it runs.
const std::map<std::string, Row> kContract = {
    {"open_pdf", {{}, Runs::Pool}},
    {"open_pdf_direct", {{"path"}, Runs::Render}},
    {"choose_pdf", {{}, Runs::Pool}},
    {"get_page", {{"path", "pageIndex", "scale", "hideOwnStamps"}, Runs::Render, {"hideOwnStamps"}}},
    {"get_thumbnail", {{"path", "pageIndex", "hideOwnStamps"}, Runs::Render, {"hideOwnStamps"}}},
    {"unlock_pdf", {{"path", "password"}, Runs::Render}},
    {"save_pdf", {{"sourcePath", "stamps"}, Runs::Pool}},
    {"flatten_pdf", {{"sourcePath", "stamps"}, Runs::Pool}},
    {"save_document",
     {{"sourcePath", "stamps", "flatten", "destination", "replaceStamps", "stampPages"},
      Runs::Pool,
      {"replaceStamps", "stampPages"}}},
    {"batch_stamp", {{"sourcePaths", "stamps", "doFlatten"}, Runs::Pool}},
    {"choose_batch_files", {{}, Runs::Pool}},
    {"choose_batch_folder", {{}, Runs::Pool}},
    {"stamp_batch", {{"batchId", "sourcePaths", "stamps", "folder", "flatten"}, Runs::Pool}},
    {"cancel_batch", {{"batchId"}, Runs::Inline}},
    {"export_stamp_template", {{"id"}, Runs::Pool}},
    {"import_stamp_template", {{}, Runs::Pool}},
    {"import_image_as_base64", {{}, Runs::Pool}},
    {"get_stamps", {{}, Runs::Inline}},
    {"save_stamp_template", {{"template"}, Runs::Inline}},
    {"delete_stamp_template", {{"id"}, Runs::Inline}},
    {"set_stamp_order", {{"order"}, Runs::Inline}},
    {"reset_stamps_to_default", {{}, Runs::Inline}},
    {"get_field_values", {{}, Runs::Inline}},
    {"save_field_values", {{"values"}, Runs::Inline}},
    {"get_settings", {{}, Runs::Inline}},
    {"save_settings", {{"dateFormat", "defaultZoom", "theme"}, Runs::Inline}},
    {"get_app_version", {{}, Runs::Inline}},
    {"tutorial_bridge_result", {{"data"}, Runs::Inline}},
    {"get_automation", {{}, Runs::Inline}},
    {"set_automation", {{"enabled"}, Runs::Inline}},
    {"remember_session", {{"documentPath", "state"}, Runs::Inline}},
    {"recall_session", {{}, Runs::Inline}},
};

TEST(Table, EveryRowMatchesTheContract) {
  std::vector<std::string> seen;
  // The walk goes over the registered commands, so a new command needs a row in kContract, while a
  // row whose command is not registered passes unnoticed here.
  for (const Command& c : command_table()) {
    const std::string name(c.name);
    // This has to stop the test, because at() below throws for a name that has no row.
    ASSERT_TRUE(kContract.contains(name)) << name;
    const Row& row = kContract.at(name);
    std::vector<std::string> keys, optional;
    for (const ArgSpec& a : c.args) {
      keys.emplace_back(a.key);
      if (a.presence == Presence::Optional) optional.emplace_back(a.key);
    }
    // Vector equality also compares order, so swapping two arguments in the table fails even when
    // the set of keys is unchanged.
    EXPECT_EQ(keys, row.keys) << name;
    EXPECT_EQ(optional, row.optional) << name;
    EXPECT_EQ(c.runs, row.runs) << name;
    // The count is taken before the name is added, so a first appearance gives 0 and a repeated
    // one gives 1.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << "twice: " << name;
    seen.push_back(name);
  }
}

TEST(Table, LookupIsExactAndCaseSensitive) {
  // Proves that the correct spelling is registered; otherwise the null results below would say
  // nothing about case or spaces.
  ASSERT_NE(find_command("get_app_version"), nullptr);
  for (const char* name : {"Get_App_Version", "GET_APP_VERSION", "get_app_version ", "", "ping"}) {
    EXPECT_EQ(find_command(name), nullptr) << name;
  }
  // The reply repeats the name exactly as it was asked for, with its capitals kept.
  const Reply r = unknown_command("Get_App_Version");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Unknown command: Get_App_Version");
}

// Runs a command directly on whatever dispatch does, without looking at its Runs value. An
// unregistered name becomes a failed Reply instead of a null dereference. The default Context has
// no callbacks set, which the tests for missing dialogs and for automation outside the window rely
// on.
Reply call(const char* name, std::string_view args, Context context = {}) {
  const Command* c = find_command(name);
  if (!c) return {false, std::string("not registered: ") + name};
  return dispatch(*c, context, args);
}

TEST(Table, GetAppVersionIgnoresWhateverItIsGiven) {
  // The last input is not JSON at all and still succeeds, so a command without argument keys must
  // not fail on its argument text.
  for (std::string_view args : {"{}", "null", "[1,2]", R"({"x":1,"y":[true]})", "not json"}) {
    const Reply r = call("get_app_version", args);
    EXPECT_TRUE(r.ok) << args;
    EXPECT_EQ(r.text, "\"" VM_PRODUCT_VERSION "\"") << args;
  }
}

// Each case is wrong at one key, and the error has to name both the command and that key. The
// cases cover a missing key, null in place of the whole object, a wrong type, a wrong element
// inside a list, and negative or fractional page numbers.
TEST(Table, ArgumentErrorsNameCommandAndKeyAndNeverRunTheCommand) {
  vm_test::LibraryEnv env(std::nullopt);
  struct Case {
    const char* command;
    std::string args;
    std::string key;
  };
  const Case cases[] = {
      {"delete_stamp_template", "{}", "id"},
      {"delete_stamp_template", R"({"id":5})", "id"},
      {"delete_stamp_template", R"({"id":null})", "id"},
      {"delete_stamp_template", "null", "id"},
      {"set_stamp_order", R"({"order":"a"})", "order"},
      {"set_stamp_order", R"({"order":["a",1]})", "order"},
      {"save_field_values", R"({"values":{"a":1}})", "values"},
      {"save_field_values", R"({"values":["a"]})", "values"},
      {"save_stamp_template", R"({"template":{"id":"x"}})", "template"},
      {"get_page", R"({"path":"a.pdf","pageIndex":-1,"scale":1})", "pageIndex"},
      {"get_page", R"({"path":"a.pdf","pageIndex":1.5,"scale":1})", "pageIndex"},
      {"get_page", R"({"path":"a.pdf","pageIndex":"1","scale":1})", "pageIndex"},
      {"get_page", R"({"path":"a.pdf","pageIndex":0,"scale":"2"})", "scale"},
      {"get_page", R"({"pageIndex":0,"scale":1})", "path"},
      {"get_thumbnail", R"({"path":"a.pdf","pageIndex":-3})", "pageIndex"},
      {"batch_stamp", R"({"sourcePaths":[],"stamps":[],"doFlatten":1})", "doFlatten"},
      {"save_pdf", R"({"sourcePath":"a.pdf","stamps":{}})", "stamps"},
      // An optional argument may be left out, not given as something else.
      {"get_page", R"({"path":"a.pdf","pageIndex":0,"scale":1,"hideOwnStamps":1})", "hideOwnStamps"},
      {"get_thumbnail", R"({"path":"a.pdf","pageIndex":0,"hideOwnStamps":null})", "hideOwnStamps"},
      {"save_document",
       R"({"sourcePath":"a.pdf","stamps":[],"flatten":false,"destination":"b.pdf","replaceStamps":"yes"})",
       "replaceStamps"},
      {"save_document",
       R"({"sourcePath":"a.pdf","stamps":[],"flatten":false,"destination":"b.pdf","stampPages":[0,-1]})",
       "stampPages"},
      {"save_document",
       R"({"sourcePath":"a.pdf","stamps":[],"flatten":false,"destination":"b.pdf","stampPages":[1.5]})",
       "stampPages"},
  };
  for (const Case& c : cases) {
    if (!find_command(c.command)) continue;  // not registered in this build
    const Reply r = call(c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args;
    EXPECT_NE(r.text.find(std::string("'") + c.command + "'"), std::string::npos) << r.text;
    // The quotes are part of the search on purpose: a bare id would already be found inside the
    // word "Invalid".
    EXPECT_NE(r.text.find("'" + c.key + "'"), std::string::npos) << r.text;
  }
  // Stamps past the limit of one save are refused while the arguments are read, the rest unread.
  std::string many = R"({"sourcePath":"a.pdf","stamps":[)";
  // Counting from 0 through 10'000 appends 10,001 empty stamps, one more than the limit.
  for (int i = 0; i <= 10'000; ++i) many += "{},";
  // The text ends in broken JSON, so the exact limit message below can only appear if reading
  // stops at the surplus stamp before reaching the end.
  const Reply r = call("save_document", many + " not JSON");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Invalid arguments for command 'save_document': Too much to stamp: more than 10000 stamps; "
                    "at most 10000 can be placed at once");
  // None of them reached the library: no file was written.
  EXPECT_FALSE(std::filesystem::exists(env.data()));
}

TEST(Table, UnknownKeysAreIgnoredAndResultsAreJson) {
  vm_test::LibraryEnv env(std::nullopt);
  // The unknown key holds a list with an object inside, so skipping it means skipping a whole
  // nested value. The escaped quotes in the name must survive saving and reading back.
  Reply r = call("save_field_values", R"({"values":{"name":"Ann \"A\""},"extra":[1,{}]})");
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, "null");
  r = call("get_field_values", R"({"whatever":1})");
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, R"({"name":"Ann \"A\""})");
}

TEST(Table, CommandFailuresBecomeTheirTextOnce) {
  vm_test::LibraryEnv env(std::string("[]"));
  // Replaces the stored templates with text that cannot be parsed, so the failure arises inside
  // the command and not while its arguments are read.
  vm_test::write_all(env.file("user_stamps.json"), "{broken");
  const Reply r = call("get_stamps", "{}");
  EXPECT_FALSE(r.ok);
  // Checking the start of the text shows that nothing is put in front of the command's own
  // message.
  EXPECT_TRUE(r.text.starts_with("Failed to")) << r.text;
}

TEST(Table, PoolCommandWithoutDialogsFailsWithText) {
  vm_test::LibraryEnv env(std::nullopt);
  const Reply r = call("import_stamp_template", "{}");
  EXPECT_FALSE(r.ok);
  // The wording is left open; the page only needs some text to show.
  EXPECT_FALSE(r.text.empty());
}

TEST(Table, TutorialBridgeResultIsLoggedAndRepliesNull) {
  // Capturing has to start before the call and end before the expectations, or the logged line
  // would be missed.
  testing::internal::CaptureStderr();
  const Reply r = call("tutorial_bridge_result", R"({"data":"{\"x\":1}"})");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "null");
  // The value is logged after JSON unescaping, so the inner object shows plain quotes, and the
  // dots follow even a text this short.
  EXPECT_EQ(err, "[tutorial-ipc] Got result: {\"x\":1}...\n");
  // data must be text
  EXPECT_FALSE(call("tutorial_bridge_result", R"({"data":1})").ok);
}

TEST(Table, AutomationOutsideTheWindowOnlyRemembersTheSetting) {
  vm_test::LibraryEnv env(std::nullopt);
  EXPECT_EQ(call("get_automation", "{}").text,
            R"({"listening":false,"port":null,"remembered":false,"required":false})");
  // The reply to the switch is the new status. Only remembered changes from false to true;
  // listening stays false and port stays null because no callback can start anything.
  const Reply on = call("set_automation", R"({"enabled":true})");
  ASSERT_TRUE(on.ok) << on.text;
  EXPECT_EQ(on.text, R"({"listening":false,"port":null,"remembered":true,"required":false})");
  EXPECT_EQ(call("get_automation", "{}").text,
            R"({"listening":false,"port":null,"remembered":true,"required":false})");
  EXPECT_FALSE(call("set_automation", R"({"enabled":"yes"})").ok);
}

TEST(Table, AutomationInTheWindowGoesThroughItsSwitch) {
  std::vector<bool> asked;
  Context context;
  context.automation_status = [] { return std::string(R"({"listening":true})"); };
  context.set_automation = [&](bool enabled) {
    asked.push_back(enabled);
    return std::string(R"({"listening":false})");
  };
  // The callback's string is the reply as it stands, not wrapped in another pair of JSON quotes.
  EXPECT_EQ(call("get_automation", "{}", context).text, R"({"listening":true})");
  EXPECT_EQ(call("set_automation", R"({"enabled":false})", context).text, R"({"listening":false})");
  // Exactly one entry is expected: the status query must not touch the switch, and the switch must
  // receive the value false once.
  EXPECT_EQ(asked, std::vector<bool>{false});
}

}  // namespace
}  // namespace commands

namespace commands {
namespace {

TEST(Table, TheRememberedSessionComesBackAsItWasGiven) {
  // The state is itself JSON but travels as a string. The dump below escapes it, and it must come
  // back character for character, including 1.5.
  const std::string state = R"({"placed":[{"id":"a","x":1.5}],"page":2})";
  const Reply kept = call("remember_session",
                          nlohmann::json{{"documentPath", "/tmp/a.pdf"}, {"state", state}}.dump());
  ASSERT_TRUE(kept.ok) << kept.text;
  EXPECT_EQ(kept.text, "null");
  const Reply back = call("recall_session", "{}");
  ASSERT_TRUE(back.ok) << back.text;
  // Comparing parsed values leaves the key order of the reply open. The path goes in as
  // documentPath and comes back as document_path.
  EXPECT_EQ(nlohmann::json::parse(back.text),
            (nlohmann::json{{"document_path", "/tmp/a.pdf"}, {"state", state}}));
  // No document open any more: nothing to recall.
  ASSERT_TRUE(call("remember_session", R"({"documentPath":"","state":"{}"})").ok);
  // An empty path clears the session remembered above, so the reply is JSON null and not an object
  // with empty fields.
  EXPECT_EQ(call("recall_session", "{}").text, "null");
}

TEST(Table, GetPageAcceptsAnIntegerScaleAndRendersThroughTheTable) {
  // Rendering needs this library, so without it the test is skipped rather than failed.
  if (!std::filesystem::exists(std::filesystem::path(VM_SOURCE_DIR) / "lib" / "libpdfium.so")) {
    GTEST_SKIP() << "lib/libpdfium.so is not built";
  }
  vm_test::TempDir dir;
  const auto pdf = dir.path() / "one.pdf";
  // A one-page Letter PDF written by hand: the table test needs nothing more.
  const std::string body =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
      "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\n";
  // The body's length is the offset where the trailer begins. There is no cross-reference table at
  // that place, so the reader has to find the three objects by itself.
  const std::string xref_at = std::to_string(body.size());
  vm_test::write_all(pdf, body + "trailer<</Root 1 0 R/Size 4>>\nstartxref\n" + xref_at + "\n%%EOF\n");
  // The path is put into the JSON without escaping, which works as long as it contains no quote or
  // backslash. The scale is written as 1, not 1.0, to show that an integer is accepted.
  const std::string args = R"({"path":")" + pdf.string() + R"(","pageIndex":0,"scale":1})";
  const Reply whole = call("get_page", args);
  ASSERT_TRUE(whole.ok) << whole.text;
  // The reply is a JSON string, hence the leading quote; the letters after it are how the PNG
  // signature begins in base64.
  EXPECT_TRUE(whole.text.starts_with("\"iVBORw0KGgo")) << whole.text.substr(0, 40);  // PNG
  // The optional argument, given, draws the same page (it has no annotations to leave out).
  const Reply hiding = call("get_page", R"({"path":")" + pdf.string() + R"(","pageIndex":0,"scale":1,"hideOwnStamps":true})");
  ASSERT_TRUE(hiding.ok) << hiding.text;
  EXPECT_EQ(hiding.text, whole.text);
  // Index 1 is a valid argument but lies past the only page, so the failure comes from the command
  // itself. Its text repeats the zero-based index.
  const Reply beyond = call("get_page", R"({"path":")" + pdf.string() + R"(","pageIndex":1,"scale":1})");
  EXPECT_FALSE(beyond.ok);
  EXPECT_TRUE(beyond.text.starts_with("Failed to get page 1")) << beyond.text;
}

}  // namespace
}  // namespace commands

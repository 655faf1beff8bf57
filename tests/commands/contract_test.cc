// The interface's generated contract names every command of the table with its argument keys,
// and the reply records say what the replies hold.
#include "commands/contract.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "bridge/automation.h"
#include "commands/save_document.h"
#include "commands/session_memory.h"
#include "commands/table.h"
#include "commands/window_batch.h"
#include "pdf_engine/model/json_value.h"

namespace commands {
namespace {

namespace model = pdf_engine::model;

// Holds the generated TypeScript contract and the reply records against two sources: the command
// table, and JSON built by the real reply functions. The contract is checked as text, by searching
// `contract::typescript()` for rows and fragments. Replies are parsed and compared with their
// records, either by key list alone or through `expect_matches`, which also checks value kinds and
// goes down into nested records. Key lists are compared as vectors, so order counts as well as
// presence.
std::vector<std::string> keys_of(const model::Json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Searches the reply records only, not the engine's schema. An unknown name records a failure and
// gives an empty list, so the calling test goes on.
std::vector<std::string> record_keys(std::string_view name) {
  for (const auto& r : contract::reply_records()) {
    if (r.name != name) continue;
    std::vector<std::string> keys;
    for (const auto& f : r.fields) keys.emplace_back(f.key);
    return keys;
  }
  ADD_FAILURE() << "no reply record " << name;
  return {};
}

// Reply records come first, so one of them wins over an engine record of the same name. The
// pointer is used after the loop, which needs `reply_records()` to hand out lasting storage.
const pdf_engine::model::schema::Record* find_any_record(std::string_view name) {
  for (const auto& r : contract::reply_records()) {
    if (r.name == name) return &r;
  }
  return pdf_engine::model::schema::find_record(name);
}

// `v` holds exactly the record's keys in its order, each with a value of the key's kind, down
// through the records it holds.
void expect_matches(const model::Json& v, std::string_view record, const std::string& where) {
  using pdf_engine::model::schema::Kind;
  const auto* r = find_any_record(record);
  ASSERT_NE(r, nullptr) << record;
  ASSERT_TRUE(v.is_object()) << where;
  std::vector<std::string> want;
  for (const auto& f : r->fields) want.emplace_back(f.key);
  // Not fatal, so the loop below still reports each field of the wrong kind.
  EXPECT_EQ(keys_of(v), want) << where;
  for (const auto& f : r->fields) {
    const std::string at = where + "." + std::string(f.key);
    // A missing key has already failed the comparison above, and `operator[]` on a const value
    // must not be given one.
    if (!v.contains(f.key)) continue;
    const model::Json& x = v[std::string(f.key)];
    // Null passes for an optional field only; for a required one it goes on to the switch and
    // fails its kind check.
    if (x.is_null() && !f.required) continue;
    switch (f.kind) {
      case Kind::Text: EXPECT_TRUE(x.is_string()) << at; break;
      case Kind::Number: EXPECT_TRUE(x.is_number()) << at; break;
      // The parser stores an integer without a sign as unsigned, so 7 passes while -1 and 7.0
      // fail.
      case Kind::Index: EXPECT_TRUE(x.is_number_unsigned()) << at; break;
      case Kind::Boolean: EXPECT_TRUE(x.is_boolean()) << at; break;
      case Kind::TextMap:
        ASSERT_TRUE(x.is_object()) << at;
        for (const auto& [k, e] : x.items()) EXPECT_TRUE(e.is_string()) << at << "." << k;
        break;
      case Kind::TextList:
        ASSERT_TRUE(x.is_array()) << at;
        for (const auto& e : x) EXPECT_TRUE(e.is_string()) << at;
        break;
      // `at` grows with the depth, so a failure inside a notice reads like `saved.notices[].` and
      // the key.
      case Kind::Object: expect_matches(x, f.of, at); break;
      case Kind::List:
        ASSERT_TRUE(x.is_array()) << at;
        // With no elements the loop would check nothing and pass, so a sample must fill each list
        // of records.
        ASSERT_FALSE(x.empty()) << at << ": give the sample one of each";
        for (const auto& e : x) expect_matches(e, f.of, at + "[]");
        break;
    }
  }
}

TEST(Contract, EveryCommandWithItsArgumentKeysInOrderAndWhatItReplies) {
  const std::string ts = contract::typescript();
  for (const Command& c : command_table()) {
    SCOPED_TRACE(std::string(c.name));
    std::string args;
    // Gives `["path", ["pageIndex"` for the keys path and pageIndex: bracket and quoted key
    // without the closing bracket, the same form the scan below builds.
    for (const ArgSpec& a : c.args) args += (args.empty() ? "[\"" : ", [\"") + std::string(a.key) + "\"";
    const std::string row = "  " + std::string(c.name) + ": { args: [";
    const auto at = ts.find(row);
    // Fatal, because `substr` throws when given npos as its start.
    ASSERT_NE(at, std::string::npos);
    // Cut at the line end, so the keys of the next command's row are not read as this one's.
    std::string line = ts.substr(at, ts.find('\n', at) - at);
    std::string keys;
    for (std::size_t p = line.find("[\""); p != std::string::npos; p = line.find("[\"", p + 1)) {
      // `p + 2` steps over the bracket and quote; the length runs up to the closing quote.
      keys += (keys.empty() ? "[\"" : ", [\"") + line.substr(p + 2, line.find('"', p + 2) - p - 2) + "\"";
    }
    EXPECT_EQ(keys, args);
    // Declared three times: its row, its argument object, its result.
    std::size_t seen = 0;
    // The line break and indent before the name keep a longer name that ends in this one from
    // being counted.
    for (auto p = ts.find("\n  " + std::string(c.name) + ": "); p != std::string::npos;
         p = ts.find("\n  " + std::string(c.name) + ": ", p + 1)) {
      ++seen;
    }
    EXPECT_EQ(seen, 3u);
  }
  // Pins one full argument object: key order, number types, and `?` on the optional key alone.
  EXPECT_NE(ts.find("get_page: { path: string; pageIndex: number; scale: number; hideOwnStamps?: boolean; };"),
            std::string::npos);
  EXPECT_NE(ts.find("open_pdf: DocumentInfo | null;"), std::string::npos);
  EXPECT_NE(ts.find("  version: \"" + std::string(app::kVersion) + "\","), std::string::npos);
}

TEST(Contract, RecordsAreDeclaredWithTheirKeysAndOptionality) {
  const std::string ts = contract::typescript();
  // Fragments that run over line breaks also pin which lines follow each other. The one for
  // SaveResult ends with its brace, so an added field breaks it.
  for (const char* want : {
           "export interface SaveStamp {\n  template_id: string;\n  template_name: string;\n"
           "  page_index: number;\n",
           "  elements?: StampElement[] | null;\n",
           "export interface RectElement {\n  type: \"rect\";\n",
           "export type StampElement =\n  | RectElement\n",
           "export interface SaveResult {\n  path: string;\n  notices: Notice[];\n}",
       }) {
    EXPECT_NE(ts.find(want), std::string::npos) << want;
  }
}

TEST(Contract, ReplyRecordsHoldWhatTheRepliesHold) {
  save::SaveResult result;
  result.path = "out.pdf";
  // One notice is needed: `notices[0]` is read below, and `expect_matches` fails on an empty list
  // of records.
  result.notices.push_back({pdf_engine::Notice::Kind::StampSkipped, "skipped"});
  const auto saved = model::parse_json_strict(save::result_json(result));
  EXPECT_EQ(keys_of(saved), record_keys("SaveResult"));
  EXPECT_EQ(keys_of(saved["notices"][0]), record_keys("Notice"));
  const auto status = model::parse_json_strict(bridge::automation_status_json(true, 9876, false, true));
  EXPECT_EQ(keys_of(status), record_keys("AutomationStatus"));
  expect_matches(saved, "SaveResult", "saved");
  expect_matches(status, "AutomationStatus", "status");
  const auto session =
      model::parse_json_strict(session::session_json(session::Session{"/a.pdf", "{}"}));
  expect_matches(session, "WorkSession", "session");
}

TEST(Contract, StampBatchRepliesItsDeclaredOutcome) {
  const Command* row = nullptr;
  for (const Command& c : command_table()) {
    if (c.name == "stamp_batch") row = &c;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->returns.shape, Returns::Shape::Record);
  EXPECT_EQ(row->returns.record, "BatchOutcome");
  EXPECT_NE(contract::typescript().find("  stamp_batch: BatchOutcome;"), std::string::npos);

  window_batch::Outcome outcome;
  // The quotes in the notice must come out escaped, or the strict parse below fails.
  outcome.written.push_back({"/in/a.pdf", "/out/a_stamped.pdf", {"Stamp \"X\": left out"}});
  outcome.failed.push_back({"/in/b.pdf", "damaged"});
  outcome.not_started.push_back("/in/c.pdf");
  outcome.cancelled = true;
  expect_matches(model::parse_json_strict(window_batch::outcome_json(outcome, "/out")), "BatchOutcome",
                 "outcome");
  // Nothing written, nothing failed: still the same keys, the lists empty.
  const auto empty = model::parse_json_strict(window_batch::outcome_json({}, "/out"));
  // Keys only, since `expect_matches` would fail on an empty list of records.
  EXPECT_EQ(keys_of(empty), record_keys("BatchOutcome"));
}

}  // namespace
}  // namespace commands

// The interface's generated contract names every command of the table with its argument keys,
// and the reply records say what the replies hold.
#include "commands/contract.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "bridge/automation.h"
#include "commands/save_document.h"
#include "commands/table.h"
#include "pdf_engine/model/json_value.h"

namespace commands {
namespace {

namespace model = pdf_engine::model;

std::vector<std::string> keys_of(const model::Json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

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

TEST(Contract, EveryCommandWithItsArgumentKeysInOrderAndWhatItReplies) {
  const std::string ts = contract::typescript();
  for (const Command& c : command_table()) {
    SCOPED_TRACE(std::string(c.name));
    std::string args;
    for (const ArgSpec& a : c.args) args += (args.empty() ? "[\"" : ", [\"") + std::string(a.key) + "\"";
    const std::string row = "  " + std::string(c.name) + ": { args: [";
    const auto at = ts.find(row);
    ASSERT_NE(at, std::string::npos);
    std::string line = ts.substr(at, ts.find('\n', at) - at);
    std::string keys;
    for (std::size_t p = line.find("[\""); p != std::string::npos; p = line.find("[\"", p + 1)) {
      keys += (keys.empty() ? "[\"" : ", [\"") + line.substr(p + 2, line.find('"', p + 2) - p - 2) + "\"";
    }
    EXPECT_EQ(keys, args);
    // Declared three times: its row, its argument object, its result.
    std::size_t seen = 0;
    for (auto p = ts.find("\n  " + std::string(c.name) + ": "); p != std::string::npos;
         p = ts.find("\n  " + std::string(c.name) + ": ", p + 1)) {
      ++seen;
    }
    EXPECT_EQ(seen, 3u);
  }
  EXPECT_NE(ts.find("get_page: { path: string; pageIndex: number; scale: number; hideOwnStamps?: boolean; };"),
            std::string::npos);
  EXPECT_NE(ts.find("open_pdf: DocumentInfo | null;"), std::string::npos);
  EXPECT_NE(ts.find("  version: \"" + std::string(app::kVersion) + "\","), std::string::npos);
}

TEST(Contract, RecordsAreDeclaredWithTheirKeysAndOptionality) {
  const std::string ts = contract::typescript();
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
  result.notices.push_back({pdf_engine::Notice::Kind::StampSkipped, "skipped"});
  const auto saved = model::parse_json_strict(save::result_json(result));
  EXPECT_EQ(keys_of(saved), record_keys("SaveResult"));
  EXPECT_EQ(keys_of(saved["notices"][0]), record_keys("Notice"));
  const auto status = model::parse_json_strict(bridge::automation_status_json(true, 9876, false, true));
  EXPECT_EQ(keys_of(status), record_keys("AutomationStatus"));
}

}  // namespace
}  // namespace commands

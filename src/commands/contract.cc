#include "commands/contract.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/settings.h"
#include "commands/table.h"

namespace commands::contract {
namespace {

namespace schema = pdf_engine::model::schema;
using schema::Kind;

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool is_record(std::string_view name) {
  if (schema::find_record(name)) return true;
  for (const auto& u : schema::unions()) {
    if (u.name == name) return true;
  }
  for (const auto& r : reply_records()) {
    if (r.name == name) return true;
  }
  return false;
}

std::string_view checked_record(std::string_view name) {
  if (!is_record(name)) throw std::logic_error("no record named " + std::string(name));
  return name;
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Text: return "text";
    case Kind::Number: return "number";
    case Kind::Index: return "index";
    case Kind::Boolean: return "boolean";
    case Kind::TextMap: return "textMap";
    case Kind::TextList: return "textList";
    case Kind::Object: return "object";
    case Kind::List: return "list";
  }
  return "text";
}

std::string field_type(const schema::Field& f) {
  switch (f.kind) {
    case Kind::Text: return "string";
    case Kind::Number:
    case Kind::Index: return "number";
    case Kind::Boolean: return "boolean";
    case Kind::TextMap: return "Record<string, string>";
    case Kind::TextList: return "string[]";
    case Kind::Object: return std::string(checked_record(f.of));
    case Kind::List: return std::string(checked_record(f.of)) + "[]";
  }
  return "unknown";
}

const char* arg_kind(ArgType t) {
  switch (t) {
    case ArgType::Text: return "text";
    case ArgType::Index: return "index";
    case ArgType::Number: return "number";
    case ArgType::Boolean: return "boolean";
    case ArgType::TextList: return "textList";
    case ArgType::IndexList: return "indexList";
    case ArgType::SaveStamps: return "saveStamps";
    case ArgType::Template: return "template";
    case ArgType::TextMap: return "textMap";
  }
  return "text";
}

const char* arg_type(ArgType t) {
  switch (t) {
    case ArgType::Text: return "string";
    case ArgType::Index:
    case ArgType::Number: return "number";
    case ArgType::Boolean: return "boolean";
    case ArgType::TextList: return "string[]";
    case ArgType::IndexList: return "number[]";
    case ArgType::SaveStamps: return "SaveStamp[]";
    case ArgType::Template: return "StampTemplate";
    case ArgType::TextMap: return "Record<string, string>";
  }
  return "unknown";
}

const char* runs_name(Runs r) {
  switch (r) {
    case Runs::Inline: return "inline";
    case Runs::Pool: return "pool";
    case Runs::Render: return "render";
  }
  return "inline";
}

std::string result_type(const Returns& r) {
  using S = Returns::Shape;
  std::string t;
  switch (r.shape) {
    case S::Any: t = "unknown"; break;
    case S::Nothing: return "null";
    case S::Text: t = "string"; break;
    case S::Boolean: t = "boolean"; break;
    case S::TextList: t = "string[]"; break;
    case S::TextMap: t = "Record<string, string>"; break;
    case S::Record: t = std::string(checked_record(r.record)); break;
    case S::RecordList: t = std::string(checked_record(r.record)) + "[]"; break;
  }
  return r.or_null && t != "unknown" ? t + " | null" : t;
}

void write_record_spec(std::ostream& out, const schema::Record& r) {
  out << "  " << r.name << ": {";
  if (!r.tag.empty()) out << " tag: " << quoted(r.tag) << ",";
  out << " fields: [\n";
  for (const schema::Field& f : r.fields) {
    out << "    { key: " << quoted(f.key) << ", kind: \"" << kind_name(f.kind) << "\"";
    if (!f.of.empty()) out << ", of: " << quoted(f.of);
    out << ", required: " << (f.required ? "true" : "false") << " },\n";
  }
  out << "  ] },\n";
}

void write_record_type(std::ostream& out, const schema::Record& r) {
  out << "export interface " << r.name << " {\n";
  if (!r.tag.empty()) out << "  type: " << quoted(r.tag) << ";\n";
  for (const schema::Field& f : r.fields) {
    out << "  " << f.key << (f.required ? ": " : "?: ") << field_type(f)
        << (f.required ? "" : " | null") << ";\n";
  }
  out << "}\n\n";
}

}  // namespace

std::span<const schema::Record> reply_records() {
  using enum Kind;
  static const std::vector<schema::Record> list = {
      {"Notice", "", {{"kind", Text}, {"text", Text}}},
      {"SaveResult", "", {{"path", Text}, {"notices", List, "Notice"}}},
      {"AutomationStatus",
       "",
       {{"listening", Boolean}, {"port", Index, {}, false}, {"remembered", Boolean},
        {"required", Boolean}}},
      // stamp_batch's reply: each file written (with what was left out of it), each failure,
      // the files a cancel kept from starting.
      {"BatchWritten", "", {{"source", Text}, {"output", Text}, {"notices", TextList}}},
      {"BatchFailed", "", {{"source", Text}, {"error", Text}}},
      {"BatchOutcome",
       "",
       {{"folder", Text}, {"written", List, "BatchWritten"}, {"failed", List, "BatchFailed"},
        {"notStarted", TextList}, {"cancelled", Boolean}}},
      // The page's working session kept for a reload (session_memory.h).
      {"WorkSession", "", {{"document_path", Text}, {"state", Text}}},
  };
  return list;
}

std::string typescript() {
  std::ostringstream out;
  out << "// The contract between the page and the core: made from the core's command table and\n"
         "// records by `vm_contract` when the program is built. Do not edit; change the table\n"
         "// (src/commands/table.cc) or the records (src/pdf_engine/model/schema.cc) instead.\n\n";

  out << "/** The product's identity and addresses (one place: src/app/product.h.in). */\n"
         "export const PRODUCT = {\n"
      << "  name: " << quoted(app::kProductName) << ",\n"
      << "  version: " << quoted(app::kVersion) << ",\n"
      << "  tagline: " << quoted(app::kProductTagline) << ",\n"
      << "  siteUrl: " << quoted(app::kProductSiteUrl) << ",\n"
      << "  updateCheckUrl: " << quoted(app::kUpdateCheckUrl) << ",\n"
      << "  downloadPageUrl: " << quoted(app::kDownloadPageUrl) << ",\n"
      << "  feedbackEndpoint: " << quoted(app::kFeedbackEndpoint) << ",\n"
      << "  copyright: " << quoted(app::kCopyright) << ",\n"
      << "} as const;\n\n";

  out << "export type FieldKind = \"text\" | \"number\" | \"index\" | \"boolean\" | \"textMap\" | "
         "\"textList\" | \"object\" | \"list\";\n"
         "export interface FieldSpec {\n  readonly key: string;\n  readonly kind: FieldKind;\n"
         "  readonly of?: string;\n  readonly required: boolean;\n}\n"
         "export interface RecordSpec {\n  readonly tag?: string;\n"
         "  readonly fields: readonly FieldSpec[];\n}\n\n";

  out << "/** Every record's keys in written order, with their kinds. */\n"
         "export const RECORDS: Readonly<Record<string, RecordSpec>> = {\n";
  for (const auto& r : schema::records()) write_record_spec(out, r);
  for (const auto& r : reply_records()) write_record_spec(out, r);
  out << "};\n\n";

  out << "/** Records that stand for one of several, told apart by their \"type\" key. */\n"
         "export const UNIONS: Readonly<Record<string, readonly string[]>> = {\n";
  for (const auto& u : schema::unions()) {
    out << "  " << u.name << ": [";
    for (std::size_t i = 0; i < u.members.size(); ++i) {
      out << (i ? ", " : "") << quoted(checked_record(u.members[i]));
    }
    out << "],\n";
  }
  out << "};\n\n";

  for (const auto& r : schema::records()) {
    write_record_type(out, r);
    for (const auto& u : schema::unions()) {
      if (u.members.back() != r.name) continue;
      out << "export type " << u.name << " =\n";
      for (std::string_view m : u.members) out << "  | " << m << "\n";
      out << "  ;\n\n";
    }
  }
  for (const auto& r : reply_records()) write_record_type(out, r);

  out << "export type ArgKind = \"text\" | \"index\" | \"number\" | \"boolean\" | \"textList\" | "
         "\"indexList\" | \"saveStamps\" | \"template\" | \"textMap\";\n"
         "export interface CommandSpec {\n"
         "  readonly args: readonly (readonly [key: string, kind: ArgKind, optional?: true])[];\n"
         "  readonly runs: \"inline\" | \"pool\" | \"render\";\n}\n\n";

  out << "/** Every command of the core's table: argument keys in order, their kinds. */\n"
         "export const COMMANDS = {\n";
  for (const Command& c : command_table()) {
    out << "  " << c.name << ": { args: [";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      out << (i ? ", " : "") << "[" << quoted(c.args[i].key) << ", \"" << arg_kind(c.args[i].type)
          << (c.args[i].presence == Presence::Optional ? "\", true]" : "\"]");
    }
    out << "], runs: \"" << runs_name(c.runs) << "\" },\n";
  }
  out << "} as const satisfies Readonly<Record<string, CommandSpec>>;\n\n";

  out << "/** The argument object of each command. */\n"
         "export interface CommandArgs {\n";
  for (const Command& c : command_table()) {
    out << "  " << c.name << ": ";
    if (c.args.empty()) {
      out << "Record<string, never>;\n";
      continue;
    }
    out << "{ ";
    for (const ArgSpec& a : c.args) {
      out << a.key << (a.presence == Presence::Optional ? "?: " : ": ") << arg_type(a.type) << "; ";
    }
    out << "};\n";
  }
  out << "}\n\n";

  out << "/** What each command replies on success. */\n"
         "export interface CommandResults {\n";
  for (const Command& c : command_table()) {
    out << "  " << c.name << ": " << result_type(c.returns) << ";\n";
  }
  out << "}\n\n"
         "export type CommandName = keyof CommandArgs;\n";
  return out.str();
}

}  // namespace commands::contract

// The command table: the one list of named commands through which the page (and, through the
// page, the automation bridge) reaches the core. Each row is {name, argument keys with their
// types, inline | pool, function}. The window's script-message handler and any other transport
// call find_command() and dispatch(); nothing else decides what a command is.
//
// Boundary: dispatch() reads the arguments (argument errors name the command and the key, and
// never reach the command's code), calls the function, and turns every exception into the
// error text exactly once. Results are compact JSON text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/dialogs.h"
#include "pdf_engine/model/stamp.h"

namespace pdf_engine::render {
class DocumentCache;
}

namespace commands {

// Inline: on the main thread; Pool: on the worker pool; Render: on the render service's thread
// (render_service.h), where Context::pages is set. A transport without a render service runs
// Render commands where it runs Inline ones (they then load the document per call).
enum class Runs { Inline, Pool, Render };

// How an argument is read from its JSON value.
enum class ArgType {
  Text,        // JSON string
  Index,       // JSON integer from 0 to 2^64-1 (negative or fractional: argument error)
  Number,      // any JSON number, used as a double (1 is 1.0)
  Boolean,     // true or false
  TextList,    // array of strings
  IndexList,   // array of JSON integers from 0 to 2^64-1
  SaveStamps,  // array of SaveStamp records
  Template,    // one StampTemplate record
  TextMap,     // object of string values
};

// Whether a call must give the argument. An optional one may be left out (added to an existing
// command, so older callers keep working); the command then uses its default.
enum class Presence { Required, Optional };

struct ArgSpec {
  std::string_view key;
  ArgType type;
  Presence presence = Presence::Required;
};

// std::monostate: an optional argument that was left out.
using ArgValue =
    std::variant<std::monostate, std::string, uint64_t, double, bool, std::vector<std::string>,
                 std::vector<uint64_t>, std::vector<pdf_engine::model::SaveStamp>, pdf_engine::model::StampTemplate,
                 std::map<std::string, std::string>>;

// The arguments of one call, read and checked, in the order of the row's keys.
class Args {
 public:
  explicit Args(std::vector<ArgValue> values) : values_(std::move(values)) {}
  template <typename T>
  const T& get(std::size_t i) const { return std::get<T>(values_.at(i)); }
  // An optional argument's value, or `fallback` when the call left it out.
  // Whether the call left out optional argument i.
  bool missing(std::size_t i) const { return std::holds_alternative<std::monostate>(values_.at(i)); }
  template <typename T>
  T get_or(std::size_t i, T fallback) const {
    const ArgValue& v = values_.at(i);
    return std::holds_alternative<std::monostate>(v) ? fallback : std::get<T>(v);
  }

 private:
  std::vector<ArgValue> values_;
};

// What the shell supplies to commands: its services and its managed state.
struct Context {
  Dialogs* dialogs = nullptr;  // pool commands only
  // The automation bridge's switch (the window sets both; main thread): its status as JSON
  // text (bridge::automation_status_json), and remembering the setting, which turns the
  // listener on or off at once unless the start asked for it. Empty outside the window: the
  // commands then report a bridge that is not listening and only store the setting.
  std::function<std::string()> automation_status;
  std::function<std::string(bool enabled)> set_automation;
  // Sends an application event to the page (payload as JSON text; empty: none). Callable from
  // any thread; the shell delivers it on the main thread, in order. Empty outside the window.
  std::function<void(std::string event, std::string payload_json)> emit;
  // The open document kept loaded between page requests; set only in the render service's own
  // context, used only on its thread. Null elsewhere: page commands then load per call.
  pdf_engine::render::DocumentCache* pages = nullptr;
  // Describes a document chosen in the open dialog (pool thread). Empty: describe it here.
  std::function<pdf_engine::model::DocumentInfo(const std::string& path)> describe;
};

// What a command replies on success, for the interface's generated contract (contract.h):
// a JSON value of the given shape, or null as well when `or_null`. `record` names a record of
// pdf_engine/model/schema.h or of reply_records() (contract.h).
struct Returns {
  enum class Shape { Any, Nothing, Text, Boolean, TextList, TextMap, Record, RecordList };
  Shape shape = Shape::Any;
  std::string_view record = {};
  bool or_null = false;
};

namespace returns {
inline constexpr Returns nothing{Returns::Shape::Nothing};
inline constexpr Returns text{Returns::Shape::Text};
inline constexpr Returns text_or_null{Returns::Shape::Text, {}, true};
inline constexpr Returns boolean{Returns::Shape::Boolean};
inline constexpr Returns text_list{Returns::Shape::TextList};
inline constexpr Returns text_map{Returns::Shape::TextMap};
inline constexpr Returns any_object{Returns::Shape::Any};
constexpr Returns record(std::string_view name) { return {Returns::Shape::Record, name}; }
constexpr Returns record_or_null(std::string_view name) {
  return {Returns::Shape::Record, name, true};
}
constexpr Returns records(std::string_view name) { return {Returns::Shape::RecordList, name}; }
}  // namespace returns

struct Command {
  std::string_view name;
  std::vector<ArgSpec> args;
  Runs runs;
  // Returns the result as compact JSON text; throws on failure.
  std::string (*run)(Context& context, const Args& args);
  // The result's shape (a row without one replies "any JSON value" in the contract).
  Returns returns = {};
};

std::span<const Command> command_table();

// Exact, case-sensitive lookup; nullptr when the name is not in the table.
const Command* find_command(std::string_view name);

struct Reply {
  bool ok = false;
  std::string text;  // ok: the result as JSON text; else the error text
};

// Reads the arguments from `args_json` (an object; keys not in the row are ignored; any other
// JSON value counts as an object without keys), calls the command and catches every failure.
Reply dispatch(const Command& command, Context& context, std::string_view args_json);

// The reply for a name that is not in the table.
Reply unknown_command(std::string_view name);

}  // namespace commands

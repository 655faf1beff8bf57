/*
 * Holds the commands the page can call, and runs them. A call is looked up by name with
 * find_command and goes to dispatch, which reads the JSON arguments into a list ordered as in the
 * command's table row, runs the row's adapter and wraps the outcome in a Reply. Adapters fetch
 * arguments by position, so a row and its adapter must change together. They report failure by
 * throwing, and dispatch turns the exception into text. Hooks in Context, such as the page cache,
 * the dialogs and the event sender, may be unset; adapters then use a fallback, skip the event or
 * throw.
 */
#include "commands/table.h"

#include <cstdio>

#include "app/settings.h"
#include "bridge/automation.h"
#include "bridge/protocol.h"
#include "commands/settings.h"
#include "commands/error.h"
#include "commands/pages.h"
#include "commands/passwords.h"
#include "commands/pdf.h"
#include "commands/save_document.h"
#include "commands/session_memory.h"
#include "commands/settings.h"
#include "commands/stamp_looks.h"
#include "commands/stamps.h"
#include "commands/transfer.h"
#include "commands/window_batch.h"
#include "pdf_engine/error.h"
#include "pdf_engine/model/json_value.h"
#include "pdf_engine/model/stamp_budget.h"
#include "util/utf8.h"

namespace commands {
namespace {

namespace model = pdf_engine::model;
using model::Json;

// The reply both of commands that return nothing and of those whose dialog was cancelled; it is
// JSON text, not an empty string.
constexpr const char* kNull = "null";

// Replies are JSON, so a plain string has to be quoted and escaped: a"b becomes "a\"b".
std::string text_json(const std::string& s) { return model::dump(Json(s), model::Layout::Compact); }

Dialogs& dialogs_of(Context& c) {
  // Commands that need a dialog fail with this text when the context has none, before doing any
  // other work.
  if (!c.dialogs) throw CommandError("Native dialogs are not available");
  return *c.dialogs;
}

// --- The adapters: arguments in, JSON text out. -----------------------------------------------

// Describes the document; when it needs a password, the page hears of it first (event
// "document-password-needed" with {"path"}) so it can ask for one.
model::DocumentInfo describe_or_ask(Context& c, const std::string& path,
                                    const std::function<model::DocumentInfo()>& describe) {
  try {
    return describe();
  } catch (const std::exception& e) {
    // The need for a password is recognised from the exception's text, so rewording such a message
    // affects this test. The exception is thrown on after the event, and the command still fails
    // with the original error.
    if (c.emit && passwords::needs_password(e.what())) {
      Json payload = Json::object();
      payload["path"] = path;
      c.emit("document-password-needed", model::dump(payload, model::Layout::Compact));
    }
    throw;
  }
}

std::string run_open_pdf(Context& c, const Args&) {
  // The chosen path is first known inside this callback, so describe_or_ask is applied here and
  // not around the whole call. A describe hook in the context takes precedence over the plain
  // description.
  auto info = pdf::open_pdf(dialogs_of(c), [&c](const std::string& path) {
    return describe_or_ask(c, path, [&] {
      return c.describe ? c.describe(path) : pages::describe_document(path);
    });
  });
  return info ? model::to_json(*info) : kNull;
}
// The open dialog alone: the page opens the chosen file itself, so a failure names it.
std::string run_choose_pdf(Context& c, const Args&) {
  const auto path = pdf::choose_pdf(dialogs_of(c));
  return path ? text_json(util::path_text(*path)) : kNull;
}
std::string run_open_pdf_direct(Context& c, const Args& a) {
  const std::string& path = a.get<std::string>(0);
  return model::to_json(describe_or_ask(c, path, [&] {
    // With a page cache in the context the document is described through it; otherwise the file is
    // opened for this call alone.
    return c.pages ? pages::describe_document(*c.pages, path) : pdf::open_pdf_direct(path);
  }));
}
std::string run_unlock_pdf(Context& c, const Args& a) {
  const std::string& path = a.get<std::string>(0);
  const std::string& password = a.get<std::string>(1);
  if (c.pages) return model::to_json(pages::unlock_document(*c.pages, path, password));
  // Without a shared cache, a temporary one serves this call and is destroyed with it.
  pages::DocumentCache cache;
  return model::to_json(pages::unlock_document(cache, path, password));
}
std::string run_get_page(Context& c, const Args& a) {
  const std::string& path = a.get<std::string>(0);
  // Argument 3 is the optional hideOwnStamps of the get_page row; left out, it counts as false. In
  // get_thumbnail, which has no scale, the same flag is argument 2.
  const pages::DrawOptions options{a.get_or<bool>(3, false)};
  return text_json(c.pages ? pages::get_page(*c.pages, path, a.get<uint64_t>(1), a.get<double>(2), options)
                           : pages::get_page(path, a.get<uint64_t>(1), a.get<double>(2), options));
}
std::string run_get_thumbnail(Context& c, const Args& a) {
  const std::string& path = a.get<std::string>(0);
  const pages::DrawOptions options{a.get_or<bool>(2, false)};
  return text_json(c.pages ? pages::get_thumbnail(*c.pages, path, a.get<uint64_t>(1), options)
                           : pages::get_thumbnail(path, a.get<uint64_t>(1), options));
}
std::string run_save_pdf(Context& c, const Args& a) {
  pdf::save_pdf(dialogs_of(c), a.get<std::string>(0), a.get<std::vector<model::SaveStamp>>(1));
  return kNull;
}
std::string run_flatten_pdf(Context& c, const Args& a) {
  pdf::flatten_pdf(dialogs_of(c), a.get<std::string>(0),
                   a.get<std::vector<model::SaveStamp>>(1));
  return kNull;
}
std::string run_save_document(Context& c, const Args& a) {
  save::SaveRequest request;
  // The positions follow the save_document row: sourcePath, stamps, flatten, destination,
  // replaceStamps, stampPages. An empty destination is passed on as it is and leads to the save
  // dialog.
  request.source = a.get<std::string>(0);
  request.stamps = a.get<std::vector<model::SaveStamp>>(1);
  request.flatten = a.get<bool>(2);
  request.destination = a.get<std::string>(3);
  request.own_stamps = a.get_or<bool>(4, false) ? pdf_engine::annotate::OwnStamps::Replace
                                                : pdf_engine::annotate::OwnStamps::Keep;
  // A left-out list and an empty list differ. Left out, own_stamp_pages stays nullopt and stands
  // for all pages; an empty list becomes an empty set of pages, and [0, 2] names the first and
  // third.
  if (!a.missing(5)) {
    const auto& pages = a.get<std::vector<uint64_t>>(5);
    request.own_stamp_pages.emplace(pages.begin(), pages.end());
  }
  const auto result = save::save_document(dialogs_of(c), request);
  return result ? save::result_json(*result) : kNull;
}
std::string run_batch_stamp(Context& c, const Args& a) {
  return model::to_json(pdf::batch_stamp(dialogs_of(c), a.get<std::vector<std::string>>(0),
                                         a.get<std::vector<model::SaveStamp>>(1),
                                         a.get<bool>(2)));
}
std::string run_choose_batch_files(Context& c, const Args&) {
  return model::to_json(window_batch::choose_files(dialogs_of(c)));
}
std::string run_choose_batch_folder(Context& c, const Args&) {
  const auto folder = window_batch::choose_folder(dialogs_of(c));
  return folder ? text_json(util::path_text(*folder)) : kNull;
}
// Each step goes to the page as the event "batch-progress"; "cancel_batch" with the same
// batchId stops the batch after the file being written.
std::string run_stamp_batch(Context& c, const Args& a) {
  // A reference into the arguments, which dispatch keeps alive until the command has returned;
  // Finish and the progress callback both rely on that.
  const std::string& id = a.get<std::string>(0);
  window_batch::Request request;
  request.sources = a.get<std::vector<std::string>>(1);
  request.stamps = a.get<std::vector<model::SaveStamp>>(2);
  request.folder = a.get<std::string>(3);
  request.flatten = a.get<bool>(4);
  // Registered before the first file is handled, so that cancel_batch can find the batch by its
  // id. The returned handle must stay in scope, since the batch works with the raw pointer taken
  // from it.
  const auto cancel = window_batch::running().start(id);
  // The destructor ends the registration on every way out, including an exception from
  // stamp_into_folder; without it the id would stay registered after a failed batch.
  struct Finish {
    const std::string& id;
    ~Finish() { window_batch::running().finish(id); }
  } finish{id};
  const auto outcome = window_batch::stamp_into_folder(
      request, cancel.get(), [&](const window_batch::Progress& step) {
        // The batch runs the same without an event sender; its steps are then simply not reported.
        if (c.emit) c.emit("batch-progress", window_batch::progress_json(step, id));
      });
  return window_batch::outcome_json(outcome, request.folder);
}
std::string run_cancel_batch(Context&, const Args& a) {
  // Works on the same registry as run_stamp_batch. The row runs Inline while the batch runs in the
  // Pool, so the request does not have to wait behind the batch it is meant to stop.
  return window_batch::running().cancel(a.get<std::string>(0)) ? "true" : "false";
}
std::string run_export_stamp_template(Context& c, const Args& a) {
  transfer::export_stamp_template(dialogs_of(c), a.get<std::string>(0));
  return kNull;
}
std::string run_import_stamp_template(Context& c, const Args&) {
  auto t = transfer::import_stamp_template(dialogs_of(c));
  return t ? model::to_json(*t) : kNull;
}
std::string run_import_image_as_base64(Context& c, const Args&) {
  auto url = transfer::import_image_as_base64(dialogs_of(c));
  return url ? text_json(*url) : kNull;
}
std::string run_get_stamps(Context&, const Args&) { return model::to_json(stamps::get_stamps()); }
std::string run_save_stamp_template(Context&, const Args& a) {
  stamps::save_stamp_template(a.get<model::StampTemplate>(0));
  return kNull;
}
std::string run_delete_stamp_template(Context&, const Args& a) {
  stamps::delete_stamp_template(a.get<std::string>(0));
  return kNull;
}
std::string run_set_stamp_order(Context&, const Args& a) {
  stamps::set_stamp_order(a.get<std::vector<std::string>>(0));
  return kNull;
}
std::string run_reset_stamps_to_default(Context&, const Args&) {
  stamps::reset_stamps_to_default();
  return kNull;
}
std::string run_get_settings(Context&, const Args&) {
  return model::dump(settings::load_settings(), model::Layout::Compact);
}
std::string run_save_settings(Context&, const Args& a) {
  // The braces fill InterfaceSettings in the order of its fields: date format, zoom, theme. Two of
  // them are strings, so swapping those would still compile.
  settings::save_interface_settings({a.get<std::string>(0), a.get<double>(1), a.get<std::string>(2)});
  return kNull;
}
std::string run_get_field_values(Context&, const Args&) {
  return model::to_json(stamps::get_field_values());
}
std::string run_save_field_values(Context&, const Args& a) {
  stamps::save_field_values(a.get<std::map<std::string, std::string>>(0));
  return kNull;
}
std::string run_get_app_version(Context&, const Args&) { return text_json(app::kVersion); }

// A text the page reports for the automation log. The bridge's own requests no longer answer
// through here (each gets its script's result directly, bridge/answers.h); the command stays
// for pages and scripts that call it, and logs what it is given.
std::string run_tutorial_bridge_result(Context&, const Args& a) {
  const std::string line = bridge::result_log_line(a.get<std::string>(0));
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Flushed at once, so the line is out even if the program ends abruptly afterwards.
  std::fflush(stderr);
  return kNull;
}

std::string run_get_automation(Context& c, const Args&) {
  // The hook's answer is passed on unchanged. Without one, the reply is built from the stored
  // setting alone.
  if (c.automation_status) return c.automation_status();
  return bridge::automation_status_json(false, std::nullopt, settings::automation_setting(), false);
}
std::string run_set_automation(Context& c, const Args& a) {
  const bool enabled = a.get<bool>(0);
  // With a hook set, nothing is stored here, and the hook supplies the reply. Without one, the
  // setting is written to the file first, so a failed write throws and no changed status is
  // reported.
  if (c.set_automation) return c.set_automation(enabled);
  settings::update_settings({{std::string(settings::kAutomationKey), enabled}});
  return bridge::automation_status_json(false, std::nullopt, enabled, false);
}

// The page's working session, kept in memory for a reload of the page (session_memory.h).
std::string run_remember_session(Context&, const Args& a) {
  // Refused state throws from here, and the page gets the reason as the failed reply's text.
  session::memory().remember({a.get<std::string>(0), a.get<std::string>(1)});
  return kNull;
}
std::string run_recall_session(Context&, const Args&) {
  return session::session_json(session::memory().recall());
}

using enum ArgType;
using enum Runs;
using enum Presence;

// The rows are built on the first call, which C++ makes safe across threads, and are not changed
// afterwards. They live until the program exits, so the pointers from find_command and the span
// from command_table stay valid.
const std::vector<Command>& table() {
  // Each row gives the name, the arguments with their JSON keys, where the command runs, its
  // adapter and the shape of its reply. The order of the arguments is the order of the positions
  // the adapter reads, so a new optional argument belongs at the end. The place to run is only
  // recorded here: dispatch runs the adapter on the thread that calls it.
  static const std::vector<Command> rows = {
      {"open_pdf", {}, Pool, &run_open_pdf, returns::record_or_null("DocumentInfo")},
      {"open_pdf_direct", {{"path", Text}}, Render, &run_open_pdf_direct,
       returns::record("DocumentInfo")},
      {"choose_pdf", {}, Pool, &run_choose_pdf, returns::text_or_null},
      {"get_page",
       {{"path", Text}, {"pageIndex", Index}, {"scale", Number}, {"hideOwnStamps", Boolean, Optional}},
       Render,
       &run_get_page,
       returns::text},
      {"get_thumbnail",
       {{"path", Text}, {"pageIndex", Index}, {"hideOwnStamps", Boolean, Optional}},
       Render,
       &run_get_thumbnail,
       returns::text},
      {"unlock_pdf", {{"path", Text}, {"password", Text}}, Render, &run_unlock_pdf,
       returns::record("DocumentInfo")},
      {"save_pdf", {{"sourcePath", Text}, {"stamps", SaveStamps}}, Pool, &run_save_pdf,
       returns::nothing},
      {"flatten_pdf", {{"sourcePath", Text}, {"stamps", SaveStamps}}, Pool, &run_flatten_pdf,
       returns::nothing},
      {"save_document",
       {{"sourcePath", Text},
        {"stamps", SaveStamps},
        {"flatten", Boolean},
        {"destination", Text},
        {"replaceStamps", Boolean, Optional},
        {"stampPages", IndexList, Optional}},
       Pool,
       &run_save_document, returns::record_or_null("SaveResult")},
      {"batch_stamp",
       {{"sourcePaths", TextList}, {"stamps", SaveStamps}, {"doFlatten", Boolean}},
       Pool,
       &run_batch_stamp, returns::text_list},
      {"choose_batch_files", {}, Pool, &run_choose_batch_files, returns::text_list},
      {"choose_batch_folder", {}, Pool, &run_choose_batch_folder, returns::text_or_null},
      {"stamp_batch",
       {{"batchId", Text}, {"sourcePaths", TextList}, {"stamps", SaveStamps}, {"folder", Text},
        {"flatten", Boolean}},
       Pool,
       &run_stamp_batch, returns::record("BatchOutcome")},
      {"cancel_batch", {{"batchId", Text}}, Inline, &run_cancel_batch, returns::boolean},
      {"export_stamp_template", {{"id", Text}}, Pool, &run_export_stamp_template, returns::nothing},
      {"import_stamp_template", {}, Pool, &run_import_stamp_template,
       returns::record_or_null("StampTemplate")},
      {"import_image_as_base64", {}, Pool, &run_import_image_as_base64, returns::text_or_null},
      {"get_stamps", {}, Inline, &run_get_stamps, returns::records("StampTemplate")},
      {"save_stamp_template", {{"template", Template}}, Inline, &run_save_stamp_template,
       returns::nothing},
      {"delete_stamp_template", {{"id", Text}}, Inline, &run_delete_stamp_template,
       returns::nothing},
      {"set_stamp_order", {{"order", TextList}}, Inline, &run_set_stamp_order, returns::nothing},
      {"reset_stamps_to_default", {}, Inline, &run_reset_stamps_to_default, returns::nothing},
      {"get_field_values", {}, Inline, &run_get_field_values, returns::text_map},
      {"save_field_values", {{"values", TextMap}}, Inline, &run_save_field_values,
       returns::nothing},
      {"get_settings", {}, Inline, &run_get_settings, returns::any_object},
      {"save_settings",
       {{"dateFormat", Text}, {"defaultZoom", Number}, {"theme", Text}},
       Inline,
       &run_save_settings, returns::nothing},
      {"get_app_version", {}, Inline, &run_get_app_version, returns::text},
      {"tutorial_bridge_result", {{"data", Text}}, Inline, &run_tutorial_bridge_result,
       returns::nothing},
      {"get_automation", {}, Inline, &run_get_automation, returns::record("AutomationStatus")},
      {"set_automation", {{"enabled", Boolean}}, Inline, &run_set_automation,
       returns::record("AutomationStatus")},
      {"remember_session", {{"documentPath", Text}, {"state", Text}}, Inline,
       &run_remember_session, returns::nothing},
      {"recall_session", {}, Inline, &run_recall_session, returns::record_or_null("WorkSession")},
  };
  return rows;
}

// --- Argument reading ------------------------------------------------------------------------

struct ArgumentError {
  // The complete message for the user. The type does not derive from std::exception, so dispatch
  // catches it separately.
  std::string text;
};

// The wording completes "expected ..." in read_value's message. The switch has no default, which
// lets compilers that check enum switches warn about a type added without a text.
const char* expected(ArgType type) {
  switch (type) {
    case Text: return "a string";
    case Index: return "a non-negative integer";
    case Number: return "a number";
    case Boolean: return "a boolean";
    case TextList: return "an array of strings";
    case IndexList: return "an array of non-negative integers";
    case SaveStamps: return "an array of placed stamps";
    case Template: return "a stamp template";
    case TextMap: return "an object of strings";
  }
  return "a value";
}

ArgValue read_value(const Json& v, ArgType type) {
  // Never returns normally; the ArgValue return type only lets it stand in the conditional
  // expressions and return statements below. read_args adds the names of the argument and the
  // command to the message.
  auto wrong = [&]() -> ArgValue { throw std::invalid_argument(std::string("expected ") + expected(type)); };
  switch (type) {
    case Text:
      return v.is_string() ? ArgValue(v.get<std::string>()) : wrong();
    case Index:
      // Only unsigned integers: a negative integer is number_integer, 1.5 is number_float.
      return v.is_number_unsigned() ? ArgValue(v.get<uint64_t>()) : wrong();
    case Number:
      // Whole numbers are accepted too: a scale of 2 arrives as 2.0.
      return v.is_number() ? ArgValue(v.get<double>()) : wrong();
    case Boolean:
      return v.is_boolean() ? ArgValue(v.get<bool>()) : wrong();
    case TextList: {
      if (!v.is_array()) return wrong();
      std::vector<std::string> out;
      for (const Json& e : v) {
        // One element of the wrong type refuses the whole list, so a command never runs on part of
        // what was sent. An empty list is valid.
        if (!e.is_string()) return wrong();
        out.push_back(e.get<std::string>());
      }
      return out;
    }
    case IndexList: {
      if (!v.is_array()) return wrong();
      std::vector<uint64_t> out;
      for (const Json& e : v) {
        if (!e.is_number_unsigned()) return wrong();
        out.push_back(e.get<uint64_t>());
      }
      return out;
    }
    case TextMap: {
      if (!v.is_object()) return wrong();
      std::map<std::string, std::string> out;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.value().is_string()) return wrong();
        out[it.key()] = it.value().get<std::string>();
      }
      return out;
    }
    case SaveStamps: {
      auto stamps = model::save_stamps_from_value(v);  // throws JsonError with the reader's text
      // Done while reading, so each command with a SaveStamps argument gets completed stamps
      // without doing this itself. The library is read only if some stamp has no elements.
      looks::complete_looks(stamps);
      return stamps;
    }
    case Template:
      return model::template_from_value(v);
  }
  return wrong();
}

Args read_args(const Command& command, std::string_view args_json) {
  Json object;
  // For a command without arguments the text is not parsed at all, so whatever is sent with it,
  // even malformed JSON, is ignored.
  if (!command.args.empty()) {
    // Stamps past the limits of one save stop the reading where they pass them.
    std::vector<std::string> stamp_keys;
    for (const ArgSpec& spec : command.args) {
      // The budget is told which keys hold stamps, so it needs the JSON names from the row and
      // must be set up before parsing starts.
      if (spec.type == SaveStamps) stamp_keys.emplace_back(spec.key);
    }
    model::StampBudget budget(std::move(stamp_keys));
    try {
      object = model::parse_json_strict(args_json, &budget);
    } catch (const std::exception& e) {
      throw ArgumentError{"Invalid arguments for command '" + std::string(command.name) +
                          "': " + e.what()};
    }
  }
  std::vector<ArgValue> values;
  for (const ArgSpec& spec : command.args) {
    const std::string key(spec.key);
    // Text that is valid JSON but not an object has no keys, so [] sent to get_page ends as
    // "Missing argument 'path' for command 'get_page'". Keys the row does not name are ignored.
    if (!object.is_object() || !object.contains(key)) {
      if (spec.presence == Presence::Optional) {
        // The empty value holds the place, so later arguments keep their positions: save_document
        // with stampPages but no replaceStamps still finds the pages at 5. An explicit null is not
        // treated as left out; it goes to read_value and is refused as the wrong type.
        values.emplace_back(std::monostate{});
        continue;
      }
      throw ArgumentError{"Missing argument '" + key + "' for command '" +
                          std::string(command.name) + "'"};
    }
    try {
      // A page index of -1 gives "Invalid argument 'pageIndex' for command 'get_page': expected a
      // non-negative integer".
      values.push_back(read_value(object[key], spec.type));
    } catch (const std::exception& e) {
      throw ArgumentError{"Invalid argument '" + key + "' for command '" +
                          std::string(command.name) + "': " + e.what()};
    }
  }
  return Args(std::move(values));
}

}  // namespace

std::span<const Command> command_table() { return table(); }

// Compares names exactly, including case, and gives null when none matches; unknown_command builds
// the reply for that case.
const Command* find_command(std::string_view name) {
  for (const Command& c : table()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// No exception leaves this function: each becomes a reply whose first field is false. The text of
// a successful reply is JSON, while that of a failed one is a plain message, so the flag must be
// checked before the text is parsed.
Reply dispatch(const Command& command, Context& context, std::string_view args_json) {
  try {
    // Arguments are read in full before the adapter starts, so a bad last argument cannot leave a
    // command half done.
    const Args args = read_args(command, args_json);
    return {true, command.run(context, args)};
  } catch (const ArgumentError& e) {
    return {false, e.text};
  } catch (const std::exception& e) {
    // CommandError, EngineError, FileError, JsonError...: what() is the user's text.
    return {false, e.what()};
  } catch (...) {
    // For anything thrown that is neither an ArgumentError nor a std::exception; it carries no
    // text, so the command's name is all that can be reported.
    return {false, "Unexpected failure in command '" + std::string(command.name) + "'"};
  }
}

// Has the same form as a failed dispatch, so a caller can handle both alike.
Reply unknown_command(std::string_view name) {
  return {false, "Unknown command: " + std::string(name)};
}

}  // namespace commands

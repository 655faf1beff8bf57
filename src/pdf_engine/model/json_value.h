// Reading and writing records as parsed JSON values (nlohmann::ordered_json), for the command
// table, which receives its arguments already parsed. Same rules as model/json.h.
#pragma once

#include <nlohmann/json.hpp>

#include "pdf_engine/model/json.h"

namespace pdf_engine::model {

using Json = nlohmann::ordered_json;

class StampBudget;

// Parses text as JSON, failing (JsonError) on invalid JSON, on a key given twice within one
// object anywhere in the text, and on a non-finite number. With a budget, the text is first
// scanned without building anything, and stamps past one of its limits end the reading there
// (TooMuchToStamp); a stream is then read again from where it was, so it must be seekable.
Json parse_json_strict(std::string_view text, StampBudget* budget = nullptr);
Json parse_json_strict(std::istream& in, StampBudget* budget = nullptr);

StampTemplate template_from_value(const Json& v);
std::vector<StampTemplate> templates_from_value(const Json& v);
StampField field_from_value(const Json& v);
SaveStamp save_stamp_from_value(const Json& v);
// Refuses more stamps than one save may place (TooMuchToStamp) before reading any of them.
std::vector<SaveStamp> save_stamps_from_value(const Json& v);
StampElement element_from_value(const Json& v);

Json to_value(const StampTemplate& t);
Json to_value(const StampField& f);
Json to_value(const StampElement& e);
Json to_value(const SaveStamp& s);
Json to_value(const DocumentInfo& info);

// Text of a value: compact, or pretty with two-space indentation. Invalid UTF-8 in strings is
// replaced, never thrown.
std::string dump(const Json& v, Layout layout);

}  // namespace pdf_engine::model

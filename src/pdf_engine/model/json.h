// JSON form of the records: reading from text and writing compact or two-space pretty text.
// This header keeps the JSON library out of its includers; model/json_value.h offers the same
// reading for already parsed values.
//
// Reading rules: keys in any order, unknown keys ignored, an optional key absent or null means
// "not given"; a missing required key, a key given twice anywhere in the text, a value of the
// wrong type, a non-finite number, or invalid JSON fails the whole read with JsonError whose
// what() is the reader's text. page_index accepts only a non-negative integer.
// Writing rules: every key, in the record's order, null for optionals not given.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/model/stamp.h"

namespace pdf_engine::model {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Layout { Compact, Pretty };

StampTemplate template_from_json(std::string_view text);
std::vector<StampTemplate> templates_from_json(std::string_view text);
StampField field_from_json(std::string_view text);
SaveStamp save_stamp_from_json(std::string_view text);
std::vector<SaveStamp> save_stamps_from_json(std::string_view text);
// Library side files: an array of strings; an object of strings.
std::vector<std::string> strings_from_json(std::string_view text);
std::map<std::string, std::string> string_map_from_json(std::string_view text);

std::string to_json(const StampTemplate& t, Layout layout = Layout::Compact);
std::string to_json(const std::vector<StampTemplate>& ts, Layout layout = Layout::Compact);
std::string to_json(const DocumentInfo& info);  // compact
std::string to_json(const SaveStamp& stamp);     // compact, fields in key order
std::string to_json(const std::vector<std::string>& strings, Layout layout = Layout::Compact);
std::string to_json(const std::map<std::string, std::string>& map, Layout layout = Layout::Compact);

}  // namespace pdf_engine::model

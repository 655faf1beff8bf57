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

#include <iosfwd>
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
// Stops reading at the first stamp, element or field past the limits of one save
// (model/limits.h), throwing TooMuchToStamp, so an oversized list costs little to refuse.
std::vector<SaveStamp> save_stamps_from_json(std::string_view text);
// The same read from a seekable stream, scanned first without building anything: a list
// refused at a limit is never held, and is read only up to where it passes the limit. Errors
// of the stream itself pass through unchanged.
std::vector<SaveStamp> save_stamps_from_json(std::istream& in);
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

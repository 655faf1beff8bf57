// The records' JSON shape as data: for each record its keys in written order, each key's kind
// and whether a reader must find it. The interface's generated contract (commands/contract.h)
// is made from this list, so the page and the core name the same keys; tests hold the list to
// the reader and writer of model/json.h.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace pdf_engine::model::schema {

enum class Kind {
  Text,     // JSON string
  Number,   // any finite JSON number
  Index,    // non-negative JSON integer
  Boolean,  // true or false
  TextMap,  // object of string values
  TextList, // array of strings
  Object,   // one record named by `of`
  List,     // array of the record (or union) named by `of`
};

struct Field {
  std::string_view key;
  Kind kind;
  std::string_view of = {};  // record or union name, for Object and List
  bool required = true;      // false: may be absent or null
};

struct Record {
  std::string_view name;
  // Non-empty for a member of a union: the value of its "type" key, written first.
  std::string_view tag;
  std::vector<Field> fields;
};

struct Union {
  std::string_view name;
  std::vector<std::string_view> members;  // record names, in declaration order
};

// Every record of model/stamp.h, in dependency order (a record names only earlier ones).
std::span<const Record> records();
std::span<const Union> unions();

const Record* find_record(std::string_view name);

}  // namespace pdf_engine::model::schema

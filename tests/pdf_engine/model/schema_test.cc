// The schema (the data the interface's contract is generated from) says what the reader and the
// writer do: same keys, same order, same required keys, same kinds.
#include "pdf_engine/model/schema.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "pdf_engine/model/json_value.h"

namespace pdf_engine::model {
namespace {

using schema::Kind;

// A value of every key of the record, each of the right kind; a union list holds one of each
// member.
Json sample(const schema::Record& record);

// Returns the value for a list field. The name is looked up among the unions first, giving one
// sample per member, and then among the records, giving a list of one. It recurses through
// sample() and sample_value(), which ends because a record names only records defined before it,
// as the last test checks.
Json sample_of(std::string_view name) {
  for (const schema::Union& u : schema::unions()) {
    if (u.name == name) {
      Json list = Json::array();
      for (std::string_view m : u.members) list.push_back(sample(*schema::find_record(m)));
      return list;
    }
  }
  const schema::Record* r = schema::find_record(name);
  EXPECT_NE(r, nullptr) << name;
  return Json::array({sample(*r)});
}

// The number is fractional so that rounding or cutting to an integer would show in the round trip,
// while the index is whole because a fractional one is refused. Object and list fields recurse
// into the records they name.
Json sample_value(const schema::Field& f) {
  switch (f.kind) {
    case Kind::Text: return "t";
    case Kind::Number: return 1.5;
    case Kind::Index: return 2;
    case Kind::Boolean: return true;
    case Kind::TextMap: return Json{{"k", "v"}};
    case Kind::TextList: return Json::array({"t"});
    case Kind::Object: return sample(*schema::find_record(f.of));
    case Kind::List: return sample_of(f.of);
  }
  return nullptr;
}

// Adds the type tag first and then the fields in schema order, the same order schema_keys() lists,
// so a sample can be compared directly with what the writer returns.
Json sample(const schema::Record& record) {
  Json o = Json::object();
  if (!record.tag.empty()) o["type"] = record.tag;
  for (const schema::Field& f : record.fields) o[std::string(f.key)] = sample_value(f);
  return o;
}

// A value of the wrong kind for the field.
Json wrong_value(const schema::Field& f) {
  // One string serves for all the other kinds, since none of them accepts text; only a text field
  // needs a number to be wrong.
  return f.kind == Kind::Text ? Json(7) : Json("seven");
}

// Keeps the iteration order, so comparing the result with schema_keys() checks the order of the
// keys and not just their presence.
std::vector<std::string> keys_of(const Json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

std::vector<std::string> schema_keys(const schema::Record& r) {
  std::vector<std::string> keys;
  if (!r.tag.empty()) keys.push_back("type");
  for (const schema::Field& f : r.fields) keys.emplace_back(f.key);
  return keys;
}

// Reads a record and writes it back, for the records the core reads.
const std::map<std::string_view, std::function<Json(const Json&)>>& round_trips() {
  static const std::map<std::string_view, std::function<Json(const Json&)>> m = [] {
    std::map<std::string_view, std::function<Json(const Json&)>> m;
    m["StampField"] = [](const Json& v) { return to_value(field_from_value(v)); };
    m["StampTemplate"] = [](const Json& v) { return to_value(template_from_value(v)); };
    m["SaveStamp"] = [](const Json& v) { return to_value(save_stamp_from_value(v)); };
    // Relies on the element union being the first in the schema. All its members share one reader,
    // which picks the element by its type key.
    for (std::string_view e : schema::unions()[0].members) {
      m[e] = [](const Json& v) { return to_value(element_from_value(v)); };
    }
    return m;
  }();
  return m;
}

TEST(Schema, ReadRecordsAreWrittenBackWithTheSchemasKeysInOrder) {
  for (const auto& [name, round_trip] : round_trips()) {
    SCOPED_TRACE(std::string(name));
    const schema::Record& r = *schema::find_record(name);
    const Json in = sample(r);
    const Json out = round_trip(in);
    EXPECT_EQ(keys_of(out), schema_keys(r));
    // The sample fills in the optional keys too, so no null is added on writing and the output
    // must equal the input exactly.
    EXPECT_EQ(out, in);
  }
}

TEST(Schema, RequiredKeysAreRequiredOptionalOnesMayBeAbsentOrNullAndKindsAreChecked) {
  for (const auto& [name, round_trip] : round_trips()) {
    const schema::Record& r = *schema::find_record(name);
    for (const schema::Field& f : r.fields) {
      SCOPED_TRACE(std::string(name) + "." + std::string(f.key));
      // Each variant starts from a fresh sample, so it differs from a readable record in this one
      // key only.
      Json without = sample(r);
      without.erase(std::string(f.key));
      Json null_value = sample(r);
      null_value[std::string(f.key)] = nullptr;
      Json wrong = sample(r);
      wrong[std::string(f.key)] = wrong_value(f);
      if (f.required) {
        EXPECT_THROW(round_trip(without), JsonError);
        EXPECT_THROW(round_trip(null_value), JsonError);
      } else {
        EXPECT_NO_THROW(round_trip(without));
        EXPECT_NO_THROW(round_trip(null_value));
      }
      // Applies to optional fields as well: they may be absent or null, but not of another kind.
      EXPECT_THROW(round_trip(wrong), JsonError);
    }
  }
}

// DocumentInfo and PageInfo have no entry in round_trips(), so a value is built by hand. It needs
// one page and one stamp, because the nested keys are read from the first item of each list.
TEST(Schema, WrittenOnlyRecordsHaveTheSchemasKeysInOrder) {
  DocumentInfo info;
  info.path = "a.pdf";
  info.page_count = 1;
  info.pages.push_back(PageInfo{0, 612, 792});
  SaveStamp stamp;
  stamp.annotation = "12 0 R";  // written only when set
  info.stamps.push_back(stamp);
  const Json out = to_value(info);
  EXPECT_EQ(keys_of(out), schema_keys(*schema::find_record("DocumentInfo")));
  EXPECT_EQ(keys_of(out["pages"][0]), schema_keys(*schema::find_record("PageInfo")));
  EXPECT_EQ(keys_of(out["stamps"][0]), schema_keys(*schema::find_record("SaveStamp")));
}

TEST(Schema, EveryNamedRecordIsDefinedBeforeItIsUsed) {
  std::vector<std::string_view> seen;
  // A name is known once its record has been seen, or, for a union, once all its members have
  // been. A single unseen member makes the union unknown.
  auto known = [&](std::string_view n) {
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) return true;
    for (const schema::Union& u : schema::unions()) {
      if (u.name != n) continue;
      for (std::string_view m : u.members) {
        if (std::find(seen.begin(), seen.end(), m) == seen.end()) return false;
      }
      return true;
    }
    return false;
  };
  for (const schema::Record& r : schema::records()) {
    for (const schema::Field& f : r.fields) {
      if (f.kind == Kind::Object || f.kind == Kind::List) EXPECT_TRUE(known(f.of)) << f.of;
    }
    // Added only after its own fields are checked, so a record that refers to itself fails.
    seen.push_back(r.name);
  }
}

}  // namespace
}  // namespace pdf_engine::model

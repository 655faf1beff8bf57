// The records' JSON form: what reads, what fails the whole read, and the exact written text.
#include <gtest/gtest.h>

#include "pdf_engine/model/json.h"
#include "pdf_engine/model/json_value.h"

namespace pdf_engine::model {
namespace {

// Holds just the four required keys, and the closing brace is its last character; with() relies on
// that ending. An optional key written here would clash with the ones the cases append, because a
// repeated key fails the read.
const char* kTemplate = R"({"id":"paid","name":"Paid","fields":[
  {"key":"amount","label":"Amount","field_type":"text","default_value":"0"}],"color":"#e69a1a"})";

// Cuts off the final brace, appends a comma and the extra member, then closes the object again:
// {"a":1} with "b":2 becomes {"a":1,"b":2}. The comma is unconditional, so the object must already
// have a member, and nothing may follow its brace.
std::string with(const std::string& json, const std::string& extra) {
  return json.substr(0, json.size() - 1) + "," + extra + "}";
}

// The cases that leave out a top-level key keep the other three, so each one proves a single key
// to be required. Null counts as missing for a required key but as not given for an optional one.
// An unknown key is ignored, while a wrong type fails even under an optional key.
TEST(TemplateJson, RequiredAndOptionalKeys) {
  struct Case {
    const char* name;
    std::string json;
    bool reads;
  } cases[] = {
      {"minimal", kTemplate, true},
      {"no color", R"({"id":"a","name":"A","fields":[]})", false},
      {"no id", R"({"name":"A","fields":[],"color":"#000000"})", false},
      {"no name", R"({"id":"a","fields":[],"color":"#000000"})", false},
      {"no fields", R"({"id":"a","name":"A","color":"#000000"})", false},
      {"null for a required key", R"({"id":null,"name":"A","fields":[],"color":"#000000"})", false},
      {"string where a number goes", with(kTemplate, R"("width":"200")"), false},
      {"optional nulls", with(kTemplate, R"("width":null,"height":null,"elements":null,"rotation":null)"), true},
      {"extra keys", with(kTemplate, R"("editor_state":{"x":1})"), true},
      {"field missing a key", R"({"id":"a","name":"A","fields":[{"key":"k","label":"L","field_type":"text"}],"color":"#000000"})", false},
      {"not an object", "[]", false},
      {"invalid JSON", "{\"id\":", false},
  };
  for (const auto& c : cases) {
    if (c.reads) {
      EXPECT_NO_THROW(template_from_json(c.json)) << c.name;
    } else {
      // The exception type is part of the check: malformed text, a missing key and a wrong type
      // must all arrive as JsonError, so callers need to catch only one type.
      EXPECT_THROW(template_from_json(c.json), JsonError) << c.name;
    }
  }
}

TEST(TemplateJson, WritesEveryKeyInOrderWithNullForWhatIsNotGiven) {
  const StampTemplate t = template_from_json(kTemplate);
  EXPECT_EQ(to_json(t),
            R"({"id":"paid","name":"Paid","fields":[{"key":"amount","label":"Amount",)"
            R"("field_type":"text","default_value":"0"}],"color":"#e69a1a","width":null,)"
            R"("height":null,"elements":null,"rotation":null})");
  // The input keys are shuffled, so the output order can only come from the writer. The integers
  // 10 and 5 come out as 10.0 and 5.0, and an empty list stays on one line even in the indented
  // layout.
  EXPECT_EQ(to_json(template_from_json(R"({"rotation":5,"color":"#000000","fields":[],"name":"N","id":"i","width":10,"height":20.5})"), Layout::Pretty),
            "{\n  \"id\": \"i\",\n  \"name\": \"N\",\n  \"fields\": [],\n  \"color\": \"#000000\",\n"
            "  \"width\": 10.0,\n  \"height\": 20.5,\n  \"elements\": null,\n  \"rotation\": 5.0\n}");
}

// An absent key and a null both give an optional without a value and are written as null. An empty
// list gives an optional that holds a list, and it must be written as [] so the difference
// survives a save.
TEST(TemplateJson, AbsentNullAndEmptyElementsStayApart) {
  struct Case {
    std::string json;
    bool has_list;
    const char* written;
  } cases[] = {
      {kTemplate, false, "\"elements\":null"},
      {with(kTemplate, R"("elements":null)"), false, "\"elements\":null"},
      {with(kTemplate, R"("elements":[])"), true, "\"elements\":[]"},
  };
  for (const auto& c : cases) {
    const auto t = template_from_json(c.json);
    EXPECT_EQ(t.elements.has_value(), c.has_list) << c.json;
    if (t.elements) EXPECT_TRUE(t.elements->empty());
    // The fragment includes the key, because a bare null would also match width, height or
    // rotation.
    EXPECT_NE(to_json(t).find(c.written), std::string::npos) << to_json(t);
  }
}

// The accepted inputs show that unknown keys are dropped on writing, that the type comes first
// whatever the input order, and that optional keys not given become null. The refused ones cover
// an unknown, missing or wrongly cased type, a missing required key, and a wrong type under a
// required and an optional key.
TEST(ElementJson, KindsKeyOrderAndUnknownTypes) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: the read fails
  } cases[] = {
      {R"({"type":"rect","x":1,"y":2,"w":3,"h":4,"_editor":true})",
       R"({"type":"rect","x":1.0,"y":2.0,"w":3.0,"h":4.0,"fill":null,"stroke":null,"strokeWidth":null,"cornerRadius":null,"opacity":null,"rotation":null})"},
      {R"({"rotation":9,"align":"center","content":"Hi","y":2,"x":1,"type":"text"})",
       R"({"type":"text","x":1.0,"y":2.0,"content":"Hi","fontSize":null,"fontFamily":null,"color":null,"align":"center","opacity":null,"rotation":9.0})"},
      {R"({"type":"line","x1":0,"y1":0,"x2":1,"y2":1,"stroke":"#000000"})",
       R"({"type":"line","x1":0.0,"y1":0.0,"x2":1.0,"y2":1.0,"stroke":"#000000","strokeWidth":null,"opacity":null,"rotation":null})"},
      {R"({"type":"ellipse","cx":5,"cy":5,"rx":2,"ry":1,"opacity":0.5})",
       R"({"type":"ellipse","cx":5.0,"cy":5.0,"rx":2.0,"ry":1.0,"fill":null,"stroke":null,"strokeWidth":null,"opacity":0.5,"rotation":null})"},
      {R"({"type":"image","x":0,"y":0,"w":1,"h":1,"src":"data:,"})",
       R"({"type":"image","x":0.0,"y":0.0,"w":1.0,"h":1.0,"src":"data:,","opacity":null,"rotation":null})"},
      {R"({"type":"path","d":"M 0 0"})",
       R"({"type":"path","d":"M 0 0","fill":null,"stroke":null,"strokeWidth":null,"opacity":null,"rotation":null})"},
      {R"({"type":"star","x":1})", nullptr},
      {R"({"x":1,"y":2,"w":3,"h":4})", nullptr},
      {R"({"type":"RECT","x":1,"y":2,"w":3,"h":4})", nullptr},
      {R"({"type":"rect","x":1,"y":2,"w":3})", nullptr},
      {R"({"type":"text","x":1,"y":2,"content":5})", nullptr},
      {R"({"type":"rect","x":1,"y":2,"w":3,"h":4,"fill":7})", nullptr},
  };
  for (const auto& c : cases) {
    if (c.out) {
      // Comparing text instead of values also pins the key order and the number format, which
      // equality of elements would not show.
      EXPECT_EQ(dump(to_value(element_from_value(parse_json_strict(c.in))), Layout::Compact), c.out) << c.in;
    } else {
      EXPECT_THROW(element_from_value(parse_json_strict(c.in)), JsonError) << c.in;
    }
  }
  // Integral and fractional forms of a number read alike.
  EXPECT_EQ(element_from_value(parse_json_strict(R"({"type":"line","x1":10,"y1":0,"x2":0,"y2":0})")),
            element_from_value(parse_json_strict(R"({"type":"line","x1":10.0,"y1":0,"x2":0,"y2":0})")));
}

// A repeated key fails even when both values are equal, as with the two "x":1 members. 1e400 is
// well-formed JSON but too large for a double, whereas NaN and Infinity are not JSON at all.
TEST(StrictParse, DuplicateKeysAtAnyDepthAndNonFiniteNumbersFail) {
  const char* failing[] = {
      R"({"a":1,"a":2})",
      R"([{"id":"x","id":"y"}])",
      R"({"elements":[{"type":"rect","x":1,"x":1}]})",
      R"({"fields":{"k":"1","k":"2"}})",
      R"({"deep":[[{"z":{"q":1,"q":1}}]]})",
      R"({"x":1e400})",
      R"({"x":-1e400})",
      R"({"x":NaN})",
      R"({"x":Infinity})",
  };
  for (const char* text : failing) EXPECT_THROW(parse_json_strict(text), JsonError) << text;
  // The same key in sibling objects is fine.
  EXPECT_NO_THROW(parse_json_strict(R"([{"a":1},{"a":2},{"b":{"a":3}}])"));
  try {
    parse_json_strict(R"({"elements":[{"type":"rect","type":"text"}]})");
    ADD_FAILURE();
  } catch (const JsonError& e) {
    // The message has to contain the repeated key, so that whoever reads the error can find it in
    // the text.
    EXPECT_NE(std::string(e.what()).find("type"), std::string::npos) << e.what();
  }
}

TEST(StrictParse, ObjectsWithMoreThanAThousandKeysFailBeforeTheirReadingTurnsQuadratic) {
  // Numbers the keys so that no two are equal; otherwise the duplicate check could refuse the text
  // before the key limit is reached. object(2) gives {"k0":"v","k1":"v"}.
  auto object = [](std::size_t keys) {
    std::string text = "{";
    for (std::size_t i = 0; i < keys; ++i) {
      text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    }
    return text + "}";
  };
  EXPECT_EQ(parse_json_strict(object(1000)).size(), 1000u);
  // 200,000 field keys in a stamps file: refused at the 1,001st, not read in minutes.
  const std::string stamps = R"([{"template_id":"t","template_name":"T","page_index":0,"x":1,)"
                             R"("y":2,"width":3,"height":4,"fields":)" +
                             object(200000) + "}]";
  try {
    parse_json_strict(stamps);
    ADD_FAILURE() << "read";
  } catch (const JsonError& e) {
    // Checking the text proves that the key limit stopped the read, since any other JsonError
    // would carry a different message. The large object sits inside a stamp inside a list, so the
    // limit has to hold below the top level too.
    EXPECT_NE(std::string(e.what()).find("an object with more than 1000 keys"), std::string::npos)
        << e.what();
  }
}

TEST(StrictParse, NestingIsLimitedSoDeepTextFailsInsteadOfExhaustingTheStack) {
  // Builds balanced brackets: nested(2, '[', ']') gives [[]].
  auto nested = [](std::size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  // An unknown key holding a deeply nested value, ahead of the keys that make the record.
  const std::string stamp_tail =
      R"(,"template_id":"t","template_name":"T","page_index":0,"x":1,"y":2,"width":3,)"
      R"("height":4,"fields":{}}])";
  struct Case {
    std::string text;
    bool reads;
  };
  // 512 levels are the most that read. In the stamp cases the outer list and the stamp object add
  // two levels, so 500 brackets reach 502 and still pass.
  const Case cases[] = {
      {nested(512, '[', ']'), true},
      {nested(513, '[', ']'), false},
      {nested(1'000'000, '[', ']'), false},
      {R"([{"junk":)" + nested(500, '[', ']') + stamp_tail, true},
      {R"([{"junk":)" + nested(1'000'000, '[', ']') + stamp_tail, false},
  };
  for (const auto& c : cases) {
    if (c.reads) {
      // Prints the length because the text itself can run to about two million characters.
      EXPECT_NO_THROW(parse_json_strict(c.text)) << c.text.size();
    } else {
      EXPECT_THROW(parse_json_strict(c.text), JsonError) << c.text.size();
    }
  }
  EXPECT_EQ(save_stamps_from_json(R"([{"junk":)" + nested(500, '[', ']') + stamp_tail).size(), 1u);
  // Objects count towards the depth just as lists do. Each of these holds a single key, so the
  // limit on keys cannot be what refuses them.
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += R"({"a":)";
  objects += "1" + std::string(100'000, '}');
  EXPECT_THROW(parse_json_strict(objects), JsonError);
}

TEST(SaveStampJson, PageIndexIsANonNegativeInteger) {
  // Inserts the argument as raw JSON, which lets a case supply a quoted string or null as well as
  // a number.
  auto stamp_with = [](const std::string& page_index) {
    return R"([{"template_id":"t","template_name":"T","page_index":)" + page_index +
           R"(,"x":1,"y":2,"width":3,"height":4,"fields":{"k":"v"}}])";
  };
  // 18446744073709551615 is the largest uint64_t, and one more must fail instead of wrapping to 0.
  // 1.0 is refused although it is whole, unlike the coordinates, which accept integers and
  // fractions alike. The value column is not looked at when reads is false.
  struct Case {
    const char* page_index;
    bool reads;
    uint64_t value;
  } cases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"18446744073709551615", true, UINT64_MAX},
      {"-1", false, 0},
      {"1.5", false, 0},
      {"1.0", false, 0},
      {"\"1\"", false, 0},
      {"null", false, 0},
      {"18446744073709551616", false, 0},
  };
  for (const auto& c : cases) {
    if (c.reads) {
      const auto stamps = save_stamps_from_json(stamp_with(c.page_index));
      // Has to be an ASSERT, because the lines below index the first stamp.
      ASSERT_EQ(stamps.size(), 1u);
      EXPECT_EQ(stamps[0].page_index, c.value);
      EXPECT_EQ(stamps[0].fields.at("k"), "v");
      EXPECT_FALSE(stamps[0].color || stamps[0].elements || stamps[0].rotation);
    } else {
      EXPECT_THROW(save_stamps_from_json(stamp_with(c.page_index)), JsonError) << c.page_index;
    }
  }
  EXPECT_THROW(save_stamps_from_json(R"([{"template_id":"t","template_name":"T","page_index":0,"x":1,"y":2,"width":3,"height":4,"fields":{"k":1}}])"), JsonError);
  EXPECT_THROW(save_stamps_from_json("{}"), JsonError);
}

TEST(DocumentInfoJson, PagesInOrder) {
  // The initializer stops after has_digital_signatures, so the two false flags and the empty
  // stamps list in the expected text are the struct's defaults.
  DocumentInfo info{"/tmp/a.pdf", 2, {{0, 612, 792}, {1, 595.5, 842}}, true};
  EXPECT_EQ(to_json(info),
            R"({"path":"/tmp/a.pdf","page_count":2,"pages":[{"index":0,"width":612.0,"height":792.0},)"
            R"({"index":1,"width":595.5,"height":842.0}],"has_digital_signatures":true,)"
            R"("stamps_break_certification":false,"save_rewrites_file":false,"stamps":[]})");
}

TEST(SaveStampJson, WrittenInKeyOrderAndReadBackEqual) {
  SaveStamp s;
  s.template_id = "paid";
  s.template_name = "Paid";
  s.page_index = 3;
  s.x = 0.1;
  s.y = 700.25;
  s.width = 120;
  // A third has no exact decimal form, so the equality below holds only if the writer gives enough
  // digits to restore the same double.
  s.height = 1.0 / 3;
  // Listed with z first on purpose: the expected text has a first, as the fields are written
  // sorted by key.
  s.fields = {{"z", "last"}, {"a", "first"}};
  s.rotation = 15;
  const std::string text = to_json(s);
  EXPECT_TRUE(text.starts_with(R"({"template_id":"paid","template_name":"Paid","page_index":3,"x":0.1,)")) << text;
  EXPECT_NE(text.find(R"("fields":{"a":"first","z":"last"},"color":null,"elements":null,"rotation":15.0})"),
            std::string::npos)
      << text;
  EXPECT_EQ(save_stamp_from_json(text), s);
  // Mixes given and missing optional members, so the round trip covers both inside an element.
  s.elements = std::vector<StampElement>{Rect{1, 2, 3, 4, "#ff0000", std::nullopt, 2, std::nullopt, 0.5, std::nullopt}};
  s.color = "#00ff00";
  EXPECT_EQ(save_stamp_from_json(to_json(s)), s);
  // The annotation a stamp was read back from: written last, only when there is one.
  s.annotation = "12 0 R";
  // Unlike color, elements and rotation, an unset annotation leaves no null behind; its key is
  // simply not written.
  EXPECT_TRUE(to_json(s).ends_with(R"("rotation":15.0,"annotation":"12 0 R"})")) << to_json(s);
  EXPECT_EQ(save_stamp_from_json(to_json(s)), s);
  // This text was made before the annotation was set, so it lacks the key, which must read as no
  // value.
  EXPECT_EQ(save_stamp_from_json(text).annotation, std::nullopt);
}

TEST(TemplateJson, ListsRoundTripAndCopiesAreDeep) {
  const std::string list = std::string("[") + kTemplate + "," +
                           with(kTemplate, R"("elements":[{"type":"path","d":"M 1 1"}])") + "]";
  auto ts = templates_from_json(list);
  ASSERT_EQ(ts.size(), 2u);
  EXPECT_EQ(templates_from_json(to_json(ts, Layout::Pretty)), ts);
  StampTemplate copy = ts[1];
  // Changes the path through the copy only. The original must keep "M 1 1", or editing one
  // template would alter another.
  std::get<Path>((*copy.elements)[0]).d = "changed";
  EXPECT_EQ(std::get<Path>((*ts[1].elements)[0]).d, "M 1 1");
}

TEST(SideFiles, StringListsAndMaps) {
  EXPECT_EQ(strings_from_json(R"(["a","b"])"), (std::vector<std::string>{"a", "b"}));
  // One item that is not a string fails the whole list; it is neither skipped nor converted.
  EXPECT_THROW(strings_from_json(R"(["a",1])"), JsonError);
  EXPECT_EQ(string_map_from_json(R"({"k":"v"})"), (std::map<std::string, std::string>{{"k", "v"}}));
  // A repeated key is an error here too, so neither value silently wins.
  EXPECT_THROW(string_map_from_json(R"({"k":"v","k":"w"})"), JsonError);
  EXPECT_EQ(to_json(std::vector<std::string>{"a"}, Layout::Pretty), "[\n  \"a\"\n]");
}

}  // namespace
}  // namespace pdf_engine::model

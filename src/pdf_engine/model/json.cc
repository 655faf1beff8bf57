/*
 * Turns JSON text into stamp records and records back into text. Reading goes through
 * parse_json_strict, which gives a Json tree, and then through the *_from_value functions, which
 * check presence and type field by field and ignore keys they do not ask for. Writing goes the
 * other way: to_value builds a tree and dump prints it. Lists of placed stamps read from text are
 * first scanned against a StampBudget, before any tree is built. The key names in the readers and
 * in to_value must stay in step, or a written record no longer reads back.
 */
#include <cmath>
#include <istream>
#include <set>
#include <utility>

#include "pdf_engine/model/json_value.h"
#include "pdf_engine/model/limits.h"
#include "pdf_engine/model/stamp_budget.h"

namespace pdf_engine::model {
namespace {

// Being noreturn, it lets functions with a result end in a call to it without a return statement.
[[noreturn]] void fail(const std::string& msg) { throw JsonError(msg); }

// The parser keeps signed and unsigned integers apart; both read "an integer" here, since the
// difference means nothing to whoever wrote the text.
const char* type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    default: return "a value";
  }
}

// For a string under `x` where a number belongs, the text is: invalid type for `x`: a string,
// expected a number.
[[noreturn]] void wrong_type(std::string_view key, const Json& v, const char* expected) {
  fail("invalid type for `" + std::string(key) + "`: " + type_name(v) + ", expected " + expected);
}

// Gives back the reference it was handed, not a copy, so the result lives only as long as `v`.
// `what` names the record in the message because there is no key to name at this level.
const Json& object_of(const Json& v, const char* what) {
  if (!v.is_object()) fail(std::string("invalid type: ") + type_name(v) + ", expected " + what);
  return v;
}

// Null pointer means the key is absent. A key that is present with the value null gives a pointer
// to that null, and the callers decide what it means. The pointer refers into `obj`.
const Json* find(const Json& obj, std::string_view key) {
  auto it = obj.find(std::string(key));
  return it == obj.end() ? nullptr : &*it;
}

// Tests presence only: a null value passes here and is refused by the type check that follows, so
// the message says "null" and not "missing field".
const Json& required(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (!v) fail("missing field `" + std::string(key) + "`");
  return *v;
}

// Integers are accepted and widened to double; above 2^53 they may be rounded. The finite check
// also covers trees that were built in code and never went through the parser.
double as_number(std::string_view key, const Json& v) {
  if (!v.is_number()) wrong_type(key, v, "a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) fail("invalid number for `" + std::string(key) + "`: not finite");
  return d;
}

// Nothing is converted: the number 5 is refused, not read as "5". An empty string passes.
std::string as_string(std::string_view key, const Json& v) {
  if (!v.is_string()) wrong_type(key, v, "a string");
  return v.get<std::string>();
}

double req_number(const Json& o, std::string_view key) { return as_number(key, required(o, key)); }
std::string req_string(const Json& o, std::string_view key) {
  return as_string(key, required(o, key));
}
// Null counts the same as an absent key, which lets the nulls written by opt() read back as "not
// given". A value of the wrong type is still an error and does not fall back to nothing.
std::optional<double> opt_number(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v || v->is_null()) return std::nullopt;
  return as_number(key, *v);
}
std::optional<std::string> opt_string(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v || v->is_null()) return std::nullopt;
  return as_string(key, *v);
}

// The element type of the result is whatever `each` returns; the call inside decltype is never
// run. Order is kept, and an exception from `each` drops the whole list, so callers never get part
// of one.
template <class F>
auto read_array(std::string_view key, const Json& v, F&& each) {
  if (!v.is_array()) wrong_type(key, v, "an array");
  std::vector<decltype(each(v))> out;
  out.reserve(v.size());
  for (const auto& item : v) out.push_back(each(item));
  return out;
}

// The parser stores integers without a minus sign as unsigned, so from text the signed branch sees
// negative ones; a tree built in code may hold a signed 3, which passes as well. 1.0 is a float
// and is refused. Whether the document has such a page is not checked here.
uint64_t as_index(std::string_view key, const Json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i >= 0) return static_cast<uint64_t>(i);
    fail("invalid value for `" + std::string(key) + "`: " + std::to_string(i) +
         ", expected a non-negative integer");
  }
  wrong_type(key, v, "a non-negative integer");
}

// A value not given is written as null and its key stays in the record, so the writers below have
// the same keys whatever was set.
Json opt(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// JSON has no notation for infinity or NaN, so such a value becomes null.
Json number(double d) { return std::isfinite(d) ? Json(d) : Json(nullptr); }

}  // namespace

namespace {

// Hands the structure of a text to a budget without building anything: a text past its limits
// costs what reading up to that point costs, whatever its length. Syntax errors end the scan
// quietly; the reading that follows reports them.
class BudgetScan : public nlohmann::json_sax<Json> {
 public:
  // Keeps a reference, so the budget must outlive the scan. The counts stay in the budget after
  // the scan ends.
  explicit BudgetScan(StampBudget& budget) : budget_(budget) {}
  // The comma operator calls the budget first and then returns true, which tells the reader to go
  // on. Apart from a syntax error, only an exception from the budget can end the scan early.
  // Scalars count alike whatever their type.
  bool null() override { return budget_.value(), true; }
  bool boolean(bool) override { return budget_.value(), true; }
  bool number_integer(number_integer_t) override { return budget_.value(), true; }
  bool number_unsigned(number_unsigned_t) override { return budget_.value(), true; }
  bool number_float(number_float_t, const string_t&) override { return budget_.value(), true; }
  bool string(string_t&) override { return budget_.value(), true; }
  bool binary(binary_t&) override { return budget_.value(), true; }
  // The flag tells the budget whether an array (true) or an object (false) opens; close() needs
  // none, as brackets end in the reverse order of opening. The size argument is ignored because
  // JSON text does not announce it.
  bool start_object(std::size_t) override { return budget_.open(false), true; }
  bool key(string_t& k) override { return budget_.key(k), true; }
  bool end_object() override { return budget_.close(), true; }
  bool start_array(std::size_t) override { return budget_.open(true), true; }
  bool end_array() override { return budget_.close(), true; }
  // Returning false makes sax_parse stop and return false instead of throwing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  StampBudget& budget_;
};

// Parses `in` (text, or a stream) with the checks of parse_json_strict.
template <class... Input>
Json parse_checked(Input&&... in) {
  // One set of seen keys per open object; a key seen twice fails the read. Nesting is limited:
  // the reader copies values recursively, so a hostile text nested a million levels deep would
  // otherwise exhaust the stack. No record comes anywhere near the limit.
  constexpr int kMaxDepth = 512;
  // Keys per object are limited too: the ordered objects find a key by a linear search, so an
  // object of n keys costs n² steps to read (200,000 keys: minutes). No record comes near it
  // (a stamp may have at most 1,000 fields).
  constexpr std::size_t kMaxKeys = 1000;
  // Used as a stack whose top belongs to the innermost open object. Arrays push nothing. In
  // {"a":[{"a":1}]} the inner object gets a set of its own, so its "a" is no duplicate, and the
  // outer set is on top again once it closes.
  std::vector<std::set<std::string>> seen;
  // Returning false from this callback would silently drop the value from the tree, so it returns
  // true throughout and refuses by throwing.
  auto cb = [&seen](int depth, nlohmann::json::parse_event_t ev, Json& parsed) -> bool {
    using E = nlohmann::json::parse_event_t;
    // `depth` is the number of containers already open: the outermost has 0, so 512 nested levels
    // pass and the 513th fails. The test runs at the opening bracket, before the contents are
    // read.
    if ((ev == E::object_start || ev == E::array_start) && depth >= kMaxDepth) {
      fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    switch (ev) {
      case E::object_start: seen.emplace_back(); break;
      case E::object_end:
        if (!seen.empty()) seen.pop_back();
        break;
      case E::key: {
        const auto& k = parsed.get_ref<const std::string&>();
        // Without this test one of the two values would be lost without notice. The set makes the
        // lookup logarithmic, unlike a search in the object itself.
        if (!seen.empty() && !seen.back().insert(k).second) fail("duplicate field `" + k + "`");
        // Runs after the insert, so 1,000 distinct keys pass and the 1,001st fails.
        if (!seen.empty() && seen.back().size() > kMaxKeys) {
          fail("an object with more than " + std::to_string(kMaxKeys) + " keys");
        }
        break;
      }
      // This event comes for scalars wherever they stand, so numbers under keys that no reader
      // asks for are checked too.
      case E::value:
        if (parsed.is_number_float() && !std::isfinite(parsed.get<double>()))
          fail("invalid number: out of range");
        break;
      default: break;
    }
    return true;
  };
  // The library's own errors, such as bad syntax, are turned into JsonError with their text kept,
  // so callers need not know the library's exception types.
  try {
    return Json::parse(std::forward<Input>(in)..., cb);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(e.what());
  }
}

}  // namespace

// The scan must come first: it lets the budget refuse a text before memory is spent on its tree.
// Its result is ignored because bad syntax is met again, and reported, by the second reading.
// Without a budget the text is read once.
Json parse_json_strict(std::string_view text, StampBudget* budget) {
  if (budget) {
    BudgetScan scan(*budget);
    Json::sax_parse(text.begin(), text.end(), &scan);
  }
  return parse_checked(text.begin(), text.end());
}

// With a budget the stream is read twice and must be able to seek back; without one, any readable
// stream will do.
Json parse_json_strict(std::istream& in, StampBudget* budget) {
  if (budget) {
    const auto start = in.tellg();
    BudgetScan scan(*budget);
    Json::sax_parse(in, &scan);
    // The scan may leave the stream in its end-of-input state, which has to be cleared before
    // seeking back to where the text began, not to the start of the stream.
    in.clear();
    in.seekg(start);
    // `start` is tested as well as the stream, because clear() has just wiped any failure that
    // tellg left behind.
    if (start == std::istream::pos_type(-1) || !in) fail("the text cannot be read a second time");
  }
  return parse_checked(in);
}

// An indent of -1 puts everything on one line. Non-ASCII characters are written as they are, not
// as escapes, and bytes that are not valid UTF-8 become the replacement character; the default
// handler would throw.
std::string dump(const Json& v, Layout layout) {
  return v.dump(layout == Layout::Pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

// Values are matched to members by position, so their order must follow StampField's declaration;
// two strings swapped would still compile. Braces evaluate from left to right, so the first bad
// field in this order is the one reported.
StampField field_from_value(const Json& v) {
  const Json& o = object_of(v, "a stamp field");
  return StampField{req_string(o, "key"), req_string(o, "label"), req_string(o, "field_type"),
                    req_string(o, "default_value")};
}

// The "type" string picks the struct to build, compared with case, so "Rect" is unknown. Presence
// and type are checked, not ranges: a negative width passes. A key of another element type, such
// as "fontSize" on a rect, is ignored.
StampElement element_from_value(const Json& v) {
  const Json& o = object_of(v, "a stamp element");
  const Json* t = find(o, "type");
  if (!t) fail("missing field `type`");
  if (!t->is_string()) wrong_type("type", *t, "a string");
  // Refers to the string inside `v` without copying it; the type check above has to come first, as
  // get_ref throws the library's own exception on a mismatch.
  const auto& type = t->get_ref<const std::string&>();
  if (type == "rect") {
    // Filled by position, as are the other elements below: a new member in one of these structs
    // needs its value at the same place here.
    return Rect{req_number(o, "x"),          req_number(o, "y"),
                req_number(o, "w"),          req_number(o, "h"),
                opt_string(o, "fill"),       opt_string(o, "stroke"),
                opt_number(o, "strokeWidth"), opt_number(o, "cornerRadius"),
                opt_number(o, "opacity"),    opt_number(o, "rotation")};
  }
  if (type == "text") {
    return Text{req_number(o, "x"),         req_number(o, "y"),
                req_string(o, "content"),   opt_number(o, "fontSize"),
                opt_string(o, "fontFamily"), opt_string(o, "color"),
                opt_string(o, "align"),     opt_number(o, "opacity"),
                opt_number(o, "rotation")};
  }
  if (type == "line") {
    return Line{req_number(o, "x1"),          req_number(o, "y1"),    req_number(o, "x2"),
                req_number(o, "y2"),          opt_string(o, "stroke"), opt_number(o, "strokeWidth"),
                opt_number(o, "opacity"),     opt_number(o, "rotation")};
  }
  if (type == "ellipse") {
    return Ellipse{req_number(o, "cx"),       req_number(o, "cy"),
                   req_number(o, "rx"),       req_number(o, "ry"),
                   opt_string(o, "fill"),     opt_string(o, "stroke"),
                   opt_number(o, "strokeWidth"), opt_number(o, "opacity"),
                   opt_number(o, "rotation")};
  }
  if (type == "image") {
    return Image{req_number(o, "x"), req_number(o, "y"),        req_number(o, "w"),
                 req_number(o, "h"), req_string(o, "src"),      opt_number(o, "opacity"),
                 opt_number(o, "rotation")};
  }
  if (type == "path") {
    // The path data is taken as plain text; its syntax is not looked at here.
    return Path{req_string(o, "d"),           opt_string(o, "fill"),    opt_string(o, "stroke"),
                opt_number(o, "strokeWidth"), opt_number(o, "opacity"), opt_number(o, "rotation")};
  }
  // An unknown element is an error and is not skipped, so a stamp is never read with a part
  // silently missing.
  fail("unknown variant `" + type +
       "`, expected one of `rect`, `text`, `line`, `ellipse`, `image`, `path`");
}

namespace {
// Absent or null gives nothing, while [] gives an empty list. to_value keeps the two apart,
// writing null for the first and [] for the second.
std::optional<std::vector<StampElement>> opt_elements(const Json& o) {
  const Json* v = find(o, "elements");
  if (!v || v->is_null()) return std::nullopt;
  return read_array("elements", *v, [](const Json& e) { return element_from_value(e); });
}
}  // namespace

// Members are read one at a time in this order, so with several faults the first one here is
// reported. "fields" must be present but may be empty.
StampTemplate template_from_value(const Json& v) {
  const Json& o = object_of(v, "a stamp template");
  StampTemplate t;
  t.id = req_string(o, "id");
  t.name = req_string(o, "name");
  t.fields = read_array("fields", required(o, "fields"),
                        [](const Json& f) { return field_from_value(f); });
  t.color = req_string(o, "color");
  t.width = opt_number(o, "width");
  t.height = opt_number(o, "height");
  t.elements = opt_elements(o);
  t.rotation = opt_number(o, "rotation");
  return t;
}

// One bad template fails the whole list. The message names no key because the list is the
// outermost value.
std::vector<StampTemplate> templates_from_value(const Json& v) {
  if (!v.is_array()) fail(std::string("invalid type: ") + type_name(v) + ", expected an array");
  std::vector<StampTemplate> out;
  out.reserve(v.size());
  for (const auto& t : v) out.push_back(template_from_value(t));
  return out;
}

// Reads the placement of one stamp together with its filled-in values. Unlike a template, which
// holds an array of field definitions under "fields", this record holds an object there that maps
// names to strings.
SaveStamp save_stamp_from_value(const Json& v) {
  const Json& o = object_of(v, "a placed stamp");
  SaveStamp s;
  s.template_id = req_string(o, "template_id");
  s.template_name = req_string(o, "template_name");
  s.page_index = as_index("page_index", required(o, "page_index"));
  s.x = req_number(o, "x");
  s.y = req_number(o, "y");
  s.width = req_number(o, "width");
  s.height = req_number(o, "height");
  const Json& fields = required(o, "fields");
  if (!fields.is_object()) wrong_type("fields", fields, "an object");
  // The field's own name goes into the message: {"total": 5} gives invalid type for `total`: an
  // integer, expected a string.
  for (const auto& [k, val] : fields.items()) s.fields[k] = as_string(k, val);
  s.color = opt_string(o, "color");
  s.elements = opt_elements(o);
  s.rotation = opt_number(o, "rotation");
  s.annotation = opt_string(o, "annotation");
  return s;
}

std::vector<SaveStamp> save_stamps_from_value(const Json& v) {
  if (!v.is_array()) fail(std::string("invalid type: ") + type_name(v) + ", expected an array");
  // Tested before anything is reserved or read, and also for trees that did not pass the budget
  // scan. Exactly kMaxStampsPerSave stamps are accepted. The exception type differs from the one
  // fail() throws, so callers can tell too many stamps from malformed ones.
  if (v.size() > kMaxStampsPerSave) {
    throw TooMuchToStamp(std::to_string(v.size()) + " stamps; at most " +
                         std::to_string(kMaxStampsPerSave) + " can be placed at once");
  }
  std::vector<SaveStamp> out;
  out.reserve(v.size());
  for (const auto& s : v) out.push_back(save_stamp_from_value(s));
  return out;
}

Json to_value(const StampField& f) {
  Json o = Json::object();
  o["key"] = f.key;
  o["label"] = f.label;
  o["field_type"] = f.field_type;
  o["default_value"] = f.default_value;
  return o;
}

// Writes "type" first and then the same key names that element_from_value reads for that type.
Json to_value(const StampElement& e) {
  Json o = Json::object();
  // `if constexpr` is needed because the structs have different members: only the branch for the
  // actual type is compiled. The last branch tests no type, so a new element type needs a branch
  // of its own before it.
  std::visit(
      [&o](const auto& el) {
        using T = std::decay_t<decltype(el)>;
        if constexpr (std::is_same_v<T, Rect>) {
          o["type"] = "rect";
          o["x"] = number(el.x);
          o["y"] = number(el.y);
          o["w"] = number(el.w);
          o["h"] = number(el.h);
          o["fill"] = opt(el.fill);
          o["stroke"] = opt(el.stroke);
          o["strokeWidth"] = opt(el.stroke_width);
          o["cornerRadius"] = opt(el.corner_radius);
          o["opacity"] = opt(el.opacity);
          o["rotation"] = opt(el.rotation);
        } else if constexpr (std::is_same_v<T, Text>) {
          o["type"] = "text";
          o["x"] = number(el.x);
          o["y"] = number(el.y);
          o["content"] = el.content;
          o["fontSize"] = opt(el.font_size);
          o["fontFamily"] = opt(el.font_family);
          o["color"] = opt(el.color);
          o["align"] = opt(el.align);
          o["opacity"] = opt(el.opacity);
          o["rotation"] = opt(el.rotation);
        } else if constexpr (std::is_same_v<T, Line>) {
          o["type"] = "line";
          o["x1"] = number(el.x1);
          o["y1"] = number(el.y1);
          o["x2"] = number(el.x2);
          o["y2"] = number(el.y2);
          o["stroke"] = opt(el.stroke);
          o["strokeWidth"] = opt(el.stroke_width);
          o["opacity"] = opt(el.opacity);
          o["rotation"] = opt(el.rotation);
        } else if constexpr (std::is_same_v<T, Ellipse>) {
          o["type"] = "ellipse";
          o["cx"] = number(el.cx);
          o["cy"] = number(el.cy);
          o["rx"] = number(el.rx);
          o["ry"] = number(el.ry);
          o["fill"] = opt(el.fill);
          o["stroke"] = opt(el.stroke);
          o["strokeWidth"] = opt(el.stroke_width);
          o["opacity"] = opt(el.opacity);
          o["rotation"] = opt(el.rotation);
        } else if constexpr (std::is_same_v<T, Image>) {
          o["type"] = "image";
          o["x"] = number(el.x);
          o["y"] = number(el.y);
          o["w"] = number(el.w);
          o["h"] = number(el.h);
          o["src"] = el.src;
          o["opacity"] = opt(el.opacity);
          o["rotation"] = opt(el.rotation);
        } else {
          o["type"] = "path";
          o["d"] = el.d;
          o["fill"] = opt(el.fill);
          o["stroke"] = opt(el.stroke);
          o["strokeWidth"] = opt(el.stroke_width);
          o["opacity"] = opt(el.opacity);
          o["rotation"] = opt(el.rotation);
        }
      },
      e);
  return o;
}

// Keys print in the order they are set here, so moving a line changes the text that is written.
Json to_value(const StampTemplate& t) {
  Json o = Json::object();
  o["id"] = t.id;
  o["name"] = t.name;
  Json fields = Json::array();
  for (const auto& f : t.fields) fields.push_back(to_value(f));
  o["fields"] = std::move(fields);
  o["color"] = t.color;
  o["width"] = opt(t.width);
  o["height"] = opt(t.height);
  if (t.elements) {
    Json els = Json::array();
    for (const auto& e : *t.elements) els.push_back(to_value(e));
    o["elements"] = std::move(els);
  } else {
    o["elements"] = nullptr;
  }
  o["rotation"] = opt(t.rotation);
  return o;
}

// "annotation" is the exception among the optional values: it is left out when not set, where the
// others are written as null. save_stamp_from_value reads both forms alike.
Json to_value(const SaveStamp& s) {
  Json o = Json::object();
  o["template_id"] = s.template_id;
  o["template_name"] = s.template_name;
  o["page_index"] = s.page_index;
  o["x"] = number(s.x);
  o["y"] = number(s.y);
  o["width"] = number(s.width);
  o["height"] = number(s.height);
  // Keys sorted, so that the same stamp always gives the same text.
  const std::map<std::string, std::string> sorted(s.fields.begin(), s.fields.end());
  Json fields = Json::object();
  for (const auto& [k, v] : sorted) fields[k] = v;
  o["fields"] = std::move(fields);
  o["color"] = opt(s.color);
  if (s.elements) {
    Json els = Json::array();
    for (const auto& e : *s.elements) els.push_back(to_value(e));
    o["elements"] = std::move(els);
  } else {
    o["elements"] = nullptr;
  }
  o["rotation"] = opt(s.rotation);
  if (s.annotation) o["annotation"] = *s.annotation;  // only read-back stamps have one
  return o;
}

// Goes one way only: these keys have no reader here. Pages and stamps are written as arrays even
// when there are none.
Json to_value(const DocumentInfo& info) {
  Json o = Json::object();
  o["path"] = info.path;
  o["page_count"] = info.page_count;
  Json pages = Json::array();
  for (const auto& p : info.pages) {
    Json po = Json::object();
    po["index"] = p.index;
    po["width"] = number(p.width);
    po["height"] = number(p.height);
    pages.push_back(std::move(po));
  }
  o["pages"] = std::move(pages);
  o["has_digital_signatures"] = info.has_digital_signatures;
  o["stamps_break_certification"] = info.stamps_break_certification;
  o["save_rewrites_file"] = info.save_rewrites_file;
  Json stamps = Json::array();
  for (const auto& s : info.stamps) stamps.push_back(to_value(s));
  o["stamps"] = std::move(stamps);
  return o;
}

// ---- text API -------------------------------------------------------------------------------

StampTemplate template_from_json(std::string_view text) {
  return template_from_value(parse_json_strict(text));
}
std::vector<StampTemplate> templates_from_json(std::string_view text) {
  return templates_from_value(parse_json_strict(text));
}
StampField field_from_json(std::string_view text) {
  return field_from_value(parse_json_strict(text));
}
SaveStamp save_stamp_from_json(std::string_view text) {
  return save_stamp_from_value(parse_json_strict(text));
}
// Each call starts with a fresh budget, so the limits apply to one list of stamps and do not add
// up over calls.
std::vector<SaveStamp> save_stamps_from_json(std::string_view text) {
  StampBudget budget;
  return save_stamps_from_value(parse_json_strict(text, &budget));
}
// Reads from the stream's current position, to which it must be able to return after the budget
// scan.
std::vector<SaveStamp> save_stamps_from_json(std::istream& in) {
  StampBudget budget;
  return save_stamps_from_value(parse_json_strict(in, &budget));
}
// The list is all or nothing: one element that is no string, null included, fails the read.
std::vector<std::string> strings_from_json(std::string_view text) {
  Json v = parse_json_strict(text);
  if (!v.is_array()) fail(std::string("invalid type: ") + type_name(v) + ", expected an array");
  std::vector<std::string> out;
  for (const auto& s : v) {
    if (!s.is_string()) fail(std::string("invalid type: ") + type_name(s) + ", expected a string");
    out.push_back(s.get<std::string>());
  }
  return out;
}
// A repeated key never reaches this loop, because the parser has already refused it; otherwise the
// later value would overwrite the earlier one.
std::map<std::string, std::string> string_map_from_json(std::string_view text) {
  Json v = parse_json_strict(text);
  if (!v.is_object()) fail(std::string("invalid type: ") + type_name(v) + ", expected a map");
  std::map<std::string, std::string> out;
  for (const auto& [k, s] : v.items()) out[k] = as_string(k, s);
  return out;
}

std::string to_json(const StampTemplate& t, Layout layout) { return dump(to_value(t), layout); }
std::string to_json(const std::vector<StampTemplate>& ts, Layout layout) {
  // Starts as an explicit array so that an empty list prints as [] and not as null, which a
  // default Json would give.
  Json a = Json::array();
  for (const auto& t : ts) a.push_back(to_value(t));
  return dump(a, layout);
}
std::string to_json(const DocumentInfo& info) { return dump(to_value(info), Layout::Compact); }
std::string to_json(const SaveStamp& stamp) { return dump(to_value(stamp), Layout::Compact); }
std::string to_json(const std::vector<std::string>& strings, Layout layout) {
  return dump(Json(strings), layout);
}
std::string to_json(const std::map<std::string, std::string>& map, Layout layout) {
  // Starting from an explicit object makes an empty map print as {}. The map iterates in key
  // order, so equal maps give equal text.
  Json o = Json::object();
  for (const auto& [k, v] : map) o[k] = v;
  return dump(o, layout);
}

}  // namespace pdf_engine::model

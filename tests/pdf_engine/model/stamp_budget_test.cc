// Stamps past the limits of one save are refused while they are read: the reading stops at the
// first stamp, element or field past a limit, so a huge list costs no more than the limit.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "pdf_engine/model/json.h"
#include "pdf_engine/model/json_value.h"
#include "pdf_engine/model/limits.h"
#include "pdf_engine/model/stamp_budget.h"

namespace pdf_engine::model {
namespace {

std::string stamp_text(const std::string& fields = R"({"by":"Jane"})", const std::string& elements = "null") {
  return R"({"template_id":"a","template_name":"A","page_index":0,"x":1,"y":2,"width":30,"height":40,"fields":)" +
         fields + R"(,"elements":)" + elements + "}";
}

std::string list(std::size_t n, const std::string& one) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + one;
  return out + "]";
}

std::string many_fields(std::size_t n) {
  std::string out = "{";
  for (std::size_t i = 0; i < n; ++i) out += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":\"v\"";
  return out + "}";
}

std::string rects(std::size_t n) { return list(n, R"({"type":"rect","x":0,"y":0,"w":1,"h":1})"); }

// The error text of reading `text` as a stamps list, or "" when it reads.
std::string refusal(const std::string& text) {
  try {
    save_stamps_from_json(text);
    return "";
  } catch (const TooMuchToStamp& e) {
    return e.what();
  }
}

TEST(StampBudget, ListsPastALimitAreRefusedWithTheLimitNamed) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // "" when the list reads
  };
  const Case cases[] = {
      {"as many stamps as one save may place", list(kMaxStampsPerSave, stamp_text()), ""},
      {"one stamp more", list(kMaxStampsPerSave + 1, stamp_text()),
       "Too much to stamp: more than 10000 stamps; at most 10000 can be placed at once"},
      {"as many fields as a stamp may have", list(2, stamp_text(many_fields(kMaxFieldsPerStamp))), ""},
      {"one field more, on the second stamp",
       "[" + stamp_text() + "," + stamp_text(many_fields(kMaxFieldsPerStamp + 1)) + "]",
       "Too much to stamp: stamp 2 has more than 1000 fields; at most 1000 are allowed"},
      {"a fields-like object elsewhere is not counted",
       list(1, R"({"extra":)" + many_fields(kMaxFieldsPerStamp) + "," + stamp_text().substr(1)), ""},
      {"as many elements as one save may have", list(10, stamp_text("{}", rects(kMaxElementsPerSave / 10))), ""},
      {"one element more", list(10, stamp_text("{}", rects(kMaxElementsPerSave / 10))).insert(1, stamp_text("{}", rects(1)) + ","),
       "Too much to stamp: the stamps have more than 100000 elements together"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.text), c.error);
  }
}

// An endless stream of stamps: reading it ends only if the reader stops at the limit.
class EndlessStamps : public std::streambuf {
 public:
  std::size_t served = 0;  // bytes handed out

 protected:
  int_type underflow() override {
    piece_ = (served == 0 ? "[" : ",") + stamp_text();
    served += piece_.size();
    setg(piece_.data(), piece_.data(), piece_.data() + piece_.size());
    return traits_type::to_int_type(piece_[0]);
  }

 private:
  std::string piece_;
};

TEST(StampBudget, AStreamIsReadOnlyUpToTheStampPastTheLimit) {
  EndlessStamps endless;
  std::istream in(&endless);
  try {
    save_stamps_from_json(in);
    ADD_FAILURE() << "read";
  } catch (const TooMuchToStamp& e) {
    EXPECT_STREQ(e.what(), "Too much to stamp: more than 10000 stamps; at most 10000 can be placed at once");
  }
  EXPECT_LE(endless.served, (kMaxStampsPerSave + 2) * (stamp_text().size() + 1));
  // A stream within the limits reads as the text does.
  std::istringstream two(list(2, stamp_text()));
  EXPECT_EQ(save_stamps_from_json(two), save_stamps_from_json(list(2, stamp_text())));
}

TEST(StampBudget, CommandArgumentsAreBudgetedUnderTheirStampKeysOnly) {
  const std::string too_many = list(kMaxStampsPerSave + 1, "{}");
  const std::string args = R"({"sourcePaths":)" + too_many + R"(,"stamps":)" + too_many + "}";
  StampBudget other({"templates"});
  EXPECT_NO_THROW(parse_json_strict(args, &other));
  StampBudget stamps({"stamps"});
  EXPECT_THROW(parse_json_strict(args, &stamps), TooMuchToStamp);
  // A list already read is refused by its length before any stamp is read.
  EXPECT_THROW(save_stamps_from_value(parse_json_strict(too_many)), TooMuchToStamp);
}

}  // namespace
}  // namespace pdf_engine::model

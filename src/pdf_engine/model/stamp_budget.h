// The limits of model/limits.h applied to the structure of a text, event by event, before it is
// read into records (json_value.h): the scan stops at the first stamp, element or field past a
// limit, so text asking for far too much costs no more than scanning up to that point.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pdf_engine::model {

class StampBudget {
 public:
  // Where the stamps lists are: with no keys, the whole text is one (an array of stamps); else
  // the values of these keys of the top-level object (command arguments).
  explicit StampBudget(std::vector<std::string> list_keys = {});

  // What the reader meets, in text order. Each throws TooMuchToStamp when it passes a limit.
  void open(bool is_array);  // an object or array starts
  void close();              // the innermost one ends
  void key(const std::string& k);
  void value();  // a string, number, boolean or null

 private:
  enum class Role { Other, Arguments, Stamps, Stamp, Elements, Fields };
  struct Frame {
    Role role = Role::Other;
    std::string key;        // the last key read in this object
    std::size_t keys = 0;   // keys read so far in this object
  };
  void item();  // an entry of the innermost container starts (not a key)

  std::vector<std::string> list_keys_;
  std::vector<Frame> frames_;
  std::size_t stamps_ = 0;    // over all lists
  std::size_t elements_ = 0;  // over all stamps
};

}  // namespace pdf_engine::model

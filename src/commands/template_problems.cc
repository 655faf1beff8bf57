/*
 * Turns one error message of the JSON reader into a phrase for the user by trying a chain of
 * patterns in order; the first that fits decides the wording. The phrase is made to follow a
 * colon, and not_a_template() puts the file name in front of it. A message that fits no pattern
 * passes through unchanged, so new reader messages still reach the user.
 */
#include "commands/template_problems.h"

#include <regex>

namespace commands {
namespace {

// "a string" → "text", the JSON reader's names of kinds of value in everyday words.
std::string kind(const std::string& name) {
  // A name not listed here is returned as it came, so the sentence built around it still reads.
  if (name == "a string") return "text";
  if (name == "a number" || name == "an integer") return "a number";
  if (name == "an object" || name == "a map") return "a group of keys";
  if (name == "an array") return "a list";
  if (name == "a boolean") return "true or false";
  if (name == "null") return "nothing (null)";
  return name;
}

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

}  // namespace

std::string template_problem_in_words(std::string_view reader_message) {
  // A named copy is needed because the match results in `g` point into the string they were
  // matched against.
  const std::string m(reader_message);
  std::smatch g;
  if (std::regex_match(m, g, std::regex("missing field `(.*)`"))) {
    return "the key " + quoted(g[1]) + " is missing";
  }
  // For example, "invalid type for `id`: a number, expected a string" gives: the key "id" holds a
  // number where text belongs.
  if (std::regex_match(m, g, std::regex("invalid type for `(.*)`: (.*), expected (.*)"))) {
    return "the key " + quoted(g[1]) + " holds " + kind(g[2]) + " where " + kind(g[3]) +
           " belongs";
  }
  if (std::regex_match(m, g, std::regex("invalid type: (.*), expected (.*)"))) {
    return "it holds " + kind(g[1]) + " where " + kind(g[2]) + " belongs";
  }
  if (std::regex_match(m, g, std::regex("invalid number for `(.*)`: not finite"))) {
    return "the number of the key " + quoted(g[1]) + " is too large";
  }
  if (std::regex_match(m, g, std::regex("invalid value for `(.*)`: (.*), expected (.*)"))) {
    return "the key " + quoted(g[1]) + " holds " + std::string(g[2]) + " where " +
           std::string(g[3]) + " belongs";
  }
  if (std::regex_match(m, g, std::regex("duplicate field `(.*)`"))) {
    return "the key " + quoted(g[1]) + " appears twice in one place";
  }
  if (std::regex_match(m, g, std::regex("unknown variant `(.*)`, expected .*"))) {
    // The list of known types is fixed text here, not taken from the message, so it has to change
    // with the element types.
    return "an element is of the unknown type " + quoted(g[1]) +
           " (known: rect, text, line, ellipse, image, path)";
  }
  if (m == "invalid number: out of range" || m.find("number overflow") != std::string::npos) {
    return "a number in it is too large";
  }
  // Searches instead of matching the whole message, since the position sits inside longer text. It
  // must come before the plain "parse error" test, which would also fit and lose the line and
  // column.
  if (std::regex_search(m, g, std::regex("parse error at line (\\d+), column (\\d+)"))) {
    return "it is not valid JSON (line " + std::string(g[1]) + ", column " + std::string(g[2]) +
           ")";
  }
  if (std::regex_search(m, std::regex("parse error"))) return "it is not valid JSON";
  return m;
}

std::string not_a_template(std::string_view file_name, std::string_view problem) {
  return "The file \u201c" + std::string(file_name) + "\u201d is not a stamp template: " +
         std::string(problem);
}

}  // namespace commands

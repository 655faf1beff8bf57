// What is wrong with a file that should hold a stamp template, in words a user reads: the JSON
// reader's terse messages ("missing field `id`") become "the key "id" is missing".
#pragma once

#include <string>
#include <string_view>

namespace commands {

// The reader's message about a template file, in words.
std::string template_problem_in_words(std::string_view reader_message);

// The error text for a file that is not a stamp template: names the file and the problem.
std::string not_a_template(std::string_view file_name, std::string_view problem);

}  // namespace commands

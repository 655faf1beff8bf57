// Errors of the commands. what() is the text shown to the user unchanged.
#pragma once

#include <stdexcept>

namespace commands {

class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace commands

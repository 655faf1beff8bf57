// The engine's one error type. what() is the complete error text as the user sees it: a fixed
// prefix naming the failed step, ": ", and the underlying library's or system's message
// ("Failed to load PDF: " + the reader's text). Boundaries pass it on unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace pdf_engine {

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pdf_engine

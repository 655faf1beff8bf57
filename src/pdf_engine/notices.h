// What a write did not do exactly as asked, told in the user's words: a stamp for a page that
// does not exist, an image left out, a character no installed font has, a full rewrite where an
// update was asked for. The engine collects them; the caller shows them (the command line on
// standard error, the window in the save's reply). A notice never stands for a failure:
// failures throw EngineError.
#pragma once

#include <string>
#include <vector>

namespace pdf_engine {

struct Notice {
  enum class Kind {
    StampSkipped,    // a whole stamp is not in the output (the command line exits non-zero)
    ContentLeftOut,  // part of a stamp is not as asked (an image left out, a missing glyph)
    Info,            // the output is complete but made differently (a rewrite, not an update)
  };
  Kind kind = Kind::Info;
  std::string text;  // one sentence, no trailing newline
};

using Notices = std::vector<Notice>;

}  // namespace pdf_engine

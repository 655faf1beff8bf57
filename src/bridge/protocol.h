// The automation bridge's line protocol, free of sockets and GTK: request lines in, reply lines
// out, and the three scripts that are run in the page.
//
// Requests: one JSON value per line. {"type":"ping"} -> {"ok":true}; {"type":"eval","js":S}
// runs S as the body of an async function; {"type":"query","selector":S} gives the first match's
// bounding rectangle; {"type":"invoke","command":C,"args":A} calls window.__tutorial_invoke.
// Error replies are {"error":M} with M written as a JSON string (escaped), so every reply line
// is valid JSON.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/answers.h"
#include "util/utf8.h"

namespace bridge {

inline constexpr std::chrono::seconds kAnswerTimeout{10};
// How long a page that let a request time out gets to answer a trivial script.
inline constexpr std::chrono::seconds kProbeTimeout{2};

// The script that asks the page whether it still runs scripts at all.
inline constexpr std::string_view kProbeScript = "return 1";
// The error message when neither the request nor the probe found an answer: "timeout" first, as
// for a script that merely has not settled, so clients matching the word keep working.
inline constexpr std::string_view kNotAnsweringMessage = "timeout: the page is not answering";

// Function bodies whose result is the answer's JSON text. "eval" runs `js` as the body of an
// inner asynchronous function: its return value (null when none), {"__error": message} when it
// throws, or {"__error": "SyntaxError: ..."} at once when it does not parse.
std::string eval_script(std::string_view js);
// The first match's bounding rectangle {x, y, width, height}, or {"__error":"not found: " + S}.
std::string query_script(std::string_view selector);
// window.__tutorial_invoke(command, args): the result ({"ok":true} when null or undefined), or
// {"__error": message}. `args_json` is compact JSON text, inserted as it is.
std::string invoke_script(std::string_view command, std::string_view args_json);

std::string ok_reply();
std::string error_reply(std::string_view message);

// Text as a JSON string literal (quotes and escapes; invalid UTF-8 replaced).
std::string json_string_literal(std::string_view text);

// True when a line looks like part of an HTTP request: a request line ("POST / HTTP/1.1") or a
// header line ("Host: x"). No JSON text has either shape.
bool looks_like_http(std::string_view line);

// A request line must be UTF-8 (the program's one check).
using util::is_valid_utf8;

// White space trimmed at both ends (space, tab, CR, LF, FF, VT).
std::string_view trim(std::string_view text);

// Runs a script body in the page and returns at once; the page's answer goes to `deliver`
// later, from any thread, or never (no window, a page that never settles).
using Evaluate = std::function<void(std::string script, Answers::Deliver deliver)>;

// How long requests wait for the page, and what happens when it does not answer.
struct Patience {
  std::chrono::steady_clock::duration answer = kAnswerTimeout;
  // After a timeout, kProbeScript gets this long to show that the page still runs scripts (a
  // script that never settles leaves it running; a script that never returns does not). Zero:
  // no probe, the reply is "timeout".
  std::chrono::steady_clock::duration probe = {};
  // Called on the connection's thread when the probe found no answer either.
  std::function<void()> not_answering;
};

// Answers one request line (already trimmed of its line feed). Returns nothing for a line that
// is empty after trimming. Requests that need the page open their own entry in `answers`, run
// their script and wait up to `patience.answer` for its answer. Without one the reply is the
// error "timeout", or kNotAnsweringMessage when the probe found no answer either.
std::optional<std::string> handle_line(std::string_view line, const Evaluate& evaluate,
                                       Answers& answers, const Patience& patience);
inline std::optional<std::string> handle_line(
    std::string_view line, const Evaluate& evaluate, Answers& answers,
    std::chrono::steady_clock::duration timeout = kAnswerTimeout) {
  return handle_line(line, evaluate, answers, Patience{timeout, {}, {}});
}

// The standard-error line logged for each answer from the page: "[tutorial-ipc] Got result: " +
// at most the first 80 bytes of `data`, cut back to a whole character, + "..." (always) + "\n".
std::string result_log_line(std::string_view data);

}  // namespace bridge

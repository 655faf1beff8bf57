/*
 * Turns one request line into one reply line. handle_line() trims and parses the line, picks the
 * request by its "type", builds a script with the matching builder and passes it to `evaluate`,
 * then blocks in Answers::take() until the page's answer arrives or time runs out. The page's
 * answer is returned unchanged as the reply, so the script wrappers have to produce JSON text
 * themselves, errors included.
 */
#include "bridge/protocol.h"

#include <nlohmann/json.hpp>

namespace bridge {
namespace {

using Json = nlohmann::ordered_json;

// Requests nested deeper than this are refused: the JSON library frees and copies values
// recursively, so a line of a million "[" would exhaust the stack. No request comes near it.
constexpr int kMaxDepth = 512;
// Not derived from the JSON library's exceptions, so handle_line() catches it separately.
struct TooDeep {};

Json parse_request(std::string_view line) {
  return Json::parse(line.begin(), line.end(),
                     [](int depth, nlohmann::json::parse_event_t, Json&) {
                       // Throwing stops the parse at once; returning false would merely discard
                       // that value and read on.
                       if (depth > kMaxDepth) throw TooDeep{};
                       return true;
                     });
}

bool is_token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::string json_string_literal(std::string_view text) {
  // With the default handler, dump() throws on invalid UTF-8; `replace` writes U+FFFD instead.
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string eval_script(std::string_view js) {
  // The script is compiled by the page (as the body of an asynchronous function) inside the
  // wrapper, so a script that does not parse is reported like one that throws.
  std::string s = "let __f;try{__f=new(Object.getPrototypeOf(async function(){}).constructor)(";
  s += json_string_literal(js);
  s += ")}catch(e){return JSON.stringify({__error:String(e)})}";
  s += "try{const __r=await __f();return JSON.stringify(__r??null)}";
  s += "catch(e){return JSON.stringify({__error:e.message})}";
  return s;
}

std::string query_script(std::string_view selector) {
  const std::string lit = json_string_literal(selector);
  std::string s = "try{const el=document.querySelector(";
  s += lit;
  s += ");if(!el)return JSON.stringify({__error:\"not found: \"+" + lit + "});";
  s += "const r=el.getBoundingClientRect();";
  s += "return JSON.stringify({x:r.x,y:r.y,width:r.width,height:r.height})";
  s += "}catch(e){return JSON.stringify({__error:e.message})}";
  return s;
}

std::string invoke_script(std::string_view command, std::string_view args_json) {
  std::string s = "try{const r=await window.__tutorial_invoke(";
  s += json_string_literal(command);
  s += ",";
  // Not quoted: the JSON text becomes the call's argument expression, so it must be a complete
  // JSON value.
  s += args_json;
  s += ");return JSON.stringify(r??{ok:true})}catch(e){return JSON.stringify({__error:e.message})}";
  return s;
}

std::string ok_reply() { return R"({"ok":true})"; }

std::string error_reply(std::string_view message) {
  return "{\"error\":" + json_string_literal(message) + "}";
}

bool looks_like_http(std::string_view line) {
  // Header line: a token directly followed by a colon.
  std::size_t i = 0;
  while (i < line.size() && is_token_char(line[i])) ++i;
  if (i > 0 && i < line.size() && line[i] == ':') return true;
  // Request line: METHOD SP target SP HTTP/digit
  std::size_t m = 0;
  while (m < line.size() && line[m] >= 'A' && line[m] <= 'Z') ++m;
  if (m == 0 || m >= line.size() || line[m] != ' ') return false;
  // For "GET / HTTP/1.1" m is 3 and target_end 5, leaving "HTTP/1.1". Two spaces after the method
  // give an empty target and no match.
  const std::size_t target_end = line.find(' ', m + 1);
  if (target_end == std::string_view::npos || target_end == m + 1) return false;
  std::string_view version = line.substr(target_end + 1);
  return version.size() >= 6 && version.substr(0, 5) == "HTTP/" && version[5] >= '0' &&
         version[5] <= '9';
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const auto b = text.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(ws);
  return text.substr(b, e - b + 1);
}

std::optional<std::string> handle_line(std::string_view raw, const Evaluate& evaluate,
                                       Answers& answers, const Patience& patience) {
  const std::string_view line = trim(raw);
  if (line.empty()) return std::nullopt;
  Json request;
  try {
    request = parse_request(line);
  } catch (const Json::exception& e) {
    return error_reply(std::string("parse: ") + e.what());
  } catch (const TooDeep&) {
    return error_reply("parse: nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  const Json* type = request.is_object() && request.contains("type") ? &request["type"] : nullptr;
  if (!type || !type->is_string()) return error_reply("unknown: ");
  const std::string& kind = type->get_ref<const std::string&>();

  // A missing or non-string member reads as empty, which eval and query turn into an error reply.
  auto text_member = [&](const char* key) -> std::string {
    auto it = request.find(key);
    if (it == request.end() || !it->is_string()) return {};
    return it->get<std::string>();
  };
  auto ask = [&](std::string script, std::chrono::steady_clock::duration limit) {
    // The entry must exist before the script runs, since an answer may arrive before evaluate()
    // returns and would be dropped without one.
    Answers::Request request = answers.open();
    evaluate(std::move(script), std::move(request.deliver));
    return answers.take(request.id, limit);
  };
  auto run = [&](std::string script) -> std::string {
    if (std::optional<std::string> answer = ask(std::move(script), patience.answer)) {
      return std::move(*answer);
    }
    // Any probe answer proves that the page still runs scripts, whatever its text, so the reply
    // stays a plain timeout. With limits of 10 and 2 seconds a caller waits up to about 12.
    if (patience.probe <= std::chrono::steady_clock::duration::zero() ||
        ask(std::string(kProbeScript), patience.probe)) {
      return error_reply("timeout");
    }
    if (patience.not_answering) patience.not_answering();
    return error_reply(kNotAnsweringMessage);
  };

  if (kind == "ping") return ok_reply();
  if (kind == "eval") {
    const std::string js = text_member("js");
    if (js.empty()) return error_reply("empty js");
    return run(eval_script(js));
  }
  if (kind == "query") {
    const std::string selector = text_member("selector");
    if (selector.empty()) return error_reply("empty selector");
    return run(query_script(selector));
  }
  if (kind == "invoke") {
    const std::string command = text_member("command");
    auto it = request.find("args");
    // Absent `args` become {}, while an explicit null is passed on as null.
    const std::string args = it == request.end()
                                 ? std::string("{}")
                                 : it->dump(-1, ' ', false, Json::error_handler_t::replace);
    return run(invoke_script(command, args));
  }
  return error_reply("unknown: " + kind);
}

std::string result_log_line(std::string_view data) {
  std::size_t cut = std::min<std::size_t>(data.size(), 80);
  // data[cut] exists only when something is cut off. Bytes of the form 10xxxxxx continue a
  // character: if a three-byte one starts at 79, byte 80 is a continuation, so `cut` drops to 79
  // and the whole character is left out.
  if (cut < data.size()) {
    // Back up to the start of a character: never end inside a multi-byte sequence.
    while (cut > 0 && (static_cast<unsigned char>(data[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string line = "[tutorial-ipc] Got result: ";
  line.append(data.substr(0, cut));
  line += "...\n";
  return line;
}

}  // namespace bridge

// The bridge's line protocol and script templates, without sockets or a page: a fake page
// answers each script through the deliver function it was given, as the window does.
#include "bridge/protocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace bridge {
namespace {

using namespace std::chrono_literals;

// Common tail of the expected scripts. Its leading brace closes the try block, and a thrown error
// becomes an object with the __error key.
constexpr std::string_view kCatch =
    "}catch(e){return JSON.stringify({__error:e.message})}";

TEST(Templates, EvalCompilesTheScriptFromAStringLiteralInsideTheWrapper) {
  EXPECT_EQ(eval_script("return \"1\"+1"),
            "let __f;try{__f=new(Object.getPrototypeOf(async function(){}).constructor)("
            "\"return \\\"1\\\"+1\")}catch(e){return JSON.stringify({__error:String(e)})}"
            "try{const __r=await __f();return JSON.stringify(__r??null)}" +
                std::string(kCatch).substr(1));
}

// The selector's inner quotes would break the script if inserted raw. It appears once in the
// lookup and once in the "not found" message, and both places need the escaped form.
TEST(Templates, QueryInsertsTheSelectorAsAJsonLiteralAtBothPlaces) {
  const std::string lit = R"("a[title=\"x\"]")";
  EXPECT_EQ(query_script("a[title=\"x\"]"),
            "try{const el=document.querySelector(" + lit +
                ");if(!el)return JSON.stringify({__error:\"not found: \"+" + lit +
                "});const r=el.getBoundingClientRect();"
                "return JSON.stringify({x:r.x,y:r.y,width:r.width,height:r.height})" +
                std::string(kCatch));
}

// The command name gains quotes while the argument text is inserted as code, so "null" arrives as
// the value null. A command that returns nothing is answered with {ok:true}.
TEST(Templates, InvokePassesNameAsLiteralAndArgumentsAsGiven) {
  EXPECT_EQ(invoke_script("get_app_version", "null"),
            "try{const r=await window.__tutorial_invoke(\"get_app_version\",null);"
            "return JSON.stringify(r??{ok:true})" +
                std::string(kCatch));
}

TEST(Replies, ErrorMessageIsEscapedSoTheReplyStaysJson) {
  const std::string reply = error_reply("parse: bad \"quote\" and \\ back\nslash");
  // Parsing the reply back proves that the quotes, backslash and newline survive escaping; the
  // size check rules out extra keys.
  const auto v = nlohmann::json::parse(reply);
  EXPECT_EQ(v.at("error"), "parse: bad \"quote\" and \\ back\nslash");
  EXPECT_EQ(v.size(), 1u);
  EXPECT_EQ(ok_reply(), R"({"ok":true})");
}

// A page that records each script and answers with a fixed text (or never).
struct FakePage {
  Answers answers;
  std::vector<std::string> scripts;
  // Keeps the deliver functions of unanswered scripts, so a test can call one after its request
  // has timed out.
  std::vector<Answers::Deliver> unanswered;
  // When unset, the page stays silent and the request has to run into its timeout.
  std::optional<std::string> answer;
  Evaluate evaluate() {
    // The function captures this, so the page must outlive every call made through it.
    return [this](std::string script, Answers::Deliver deliver) {
      scripts.push_back(std::move(script));
      if (answer) {
        // Answers on the calling thread before evaluate returns, so the answer must be kept until
        // the wait begins.
        deliver(*answer);
      } else {
        unanswered.push_back(std::move(deliver));
      }
    };
  }
  std::optional<std::string> send(std::string_view line, std::chrono::milliseconds t = 2s) {
    return handle_line(line, evaluate(), answers, t);
  }
};

TEST(HandleLine, FixedRepliesWithoutThePage) {
  struct Case {
    std::string line;
    std::optional<std::string> reply;
  };
  // Blank lines get no reply at all, unlike unknown requests. A type that is missing or not text
  // is treated as empty text, hence "unknown: " with nothing after it; an array takes the same
  // path.
  const Case cases[] = {
      {R"({"type":"ping"})", R"({"ok":true})"},
      {"   {\"type\":\"ping\"}  \r", R"({"ok":true})"},
      {"", std::nullopt},
      {"  \r", std::nullopt},
      {R"({"type":"jump"})", R"({"error":"unknown: jump"})"},
      {R"({"type":7})", R"({"error":"unknown: "})"},
      {R"({"kind":"ping"})", R"({"error":"unknown: "})"},
      {R"([1,2])", R"({"error":"unknown: "})"},
      {R"({"type":"eval"})", R"({"error":"empty js"})"},
      {R"({"type":"eval","js":""})", R"({"error":"empty js"})"},
      {R"({"type":"eval","js":5})", R"({"error":"empty js"})"},
      {R"({"type":"query","selector":""})", R"({"error":"empty selector"})"},
      {R"({"type":"query"})", R"({"error":"empty selector"})"},
  };
  for (const Case& c : cases) {
    // A fresh page for each row makes the empty script list below proof that this row's reply was
    // produced without evaluating anything.
    FakePage page;
    EXPECT_EQ(page.send(c.line), c.reply) << c.line;
    EXPECT_TRUE(page.scripts.empty()) << c.line;
  }
}

TEST(HandleLine, NotJsonGivesParseErrorAndValidJson) {
  FakePage page;
  const auto reply = page.send("{\"type\":'x'}");
  ASSERT_TRUE(reply);
  const auto v = nlohmann::json::parse(*reply);
  // Just the prefix is compared, so the parser's own wording may vary.
  EXPECT_TRUE(v.at("error").get<std::string>().starts_with("parse: ")) << *reply;
}

TEST(HandleLine, DeeplyNestedLinesGetParseErrorsNotACrash) {
  FakePage page;
  // The first line is 1,048,576 unclosed brackets. The second is well-formed JSON nested 100,000
  // levels deep, so its error has to come from a depth limit, not from bad syntax.
  for (const std::string& line :
       {std::string(1 << 20, '['), "{\"type\":\"ping\",\"x\":" + std::string(100000, '[') +
                                       std::string(100000, ']') + "}"}) {
    const auto reply = page.send(line);
    ASSERT_TRUE(reply);
    const auto v = nlohmann::json::parse(*reply);
    EXPECT_TRUE(v.at("error").get<std::string>().starts_with("parse: ")) << *reply;
  }
  // Shallow nesting must still pass, and the unused key "x" does not disturb the ping.
  EXPECT_EQ(page.send(R"({"type":"ping","x":[[[1]]]})"), R"({"ok":true})");
}

TEST(HandleLine, PageAnswerIsTheReplyUnchanged) {
  FakePage page;
  page.answer = "2";
  // The page's text is passed on as it is, not wrapped in an object.
  EXPECT_EQ(page.send(R"({"type":"eval","js":"return 1+1"})"), "2");
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_EQ(page.scripts[0], eval_script("return 1+1"));

  page.answer = R"({"x":1,"y":2,"width":3,"height":4})";
  EXPECT_EQ(page.send(R"({"type":"query","selector":"#root"})"), page.answer);
  EXPECT_EQ(page.scripts[1], query_script("#root"));
}

TEST(HandleLine, InvokeArgumentsDefaultToEmptyObjectAndNullStaysNull) {
  FakePage page;
  page.answer = "\"0.6.15\"";
  EXPECT_EQ(page.send(R"({"type":"invoke","command":"get_app_version"})"), "\"0.6.15\"");
  EXPECT_EQ(page.scripts.back(), invoke_script("get_app_version", "{}"));
  page.send(R"({"type":"invoke","command":"get_app_version","args":null})");
  EXPECT_EQ(page.scripts.back(), invoke_script("get_app_version", "null"));
  // The expected text drops the spaces but keeps "path" before "pageIndex". Parsing into a
  // key-sorting JSON object would swap them, so this row guards the order the client sent.
  page.send(R"({"type":"invoke","command":"get_page","args":{ "path" : "a", "pageIndex":1 }})");
  EXPECT_EQ(page.scripts.back(), invoke_script("get_page", R"({"path":"a","pageIndex":1})"));
  // A missing or non-text command name is the empty text, not an error.
  page.send(R"({"type":"invoke","command":3})");
  EXPECT_EQ(page.scripts.back(), invoke_script("", "{}"));
}

TEST(HandleLine, NoAnswerIsATimeoutAndALateAnswerReachesNoOtherRequest) {
  FakePage page;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(page.send(R"({"type":"eval","js":"x"})", 100ms), R"({"error":"timeout"})");
  // Checks that the full wait took place; an upper bound would depend on how busy the machine is.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  ASSERT_EQ(page.unanswered.size(), 1u);
  EXPECT_EQ(page.answers.open_count(), 0u);  // the timed-out request is closed
  page.unanswered[0]("\"late\"");           // arrives after the timeout: dropped
  page.answer = "\"fresh\"";
  // The script is the same as before, so a late answer matched by script text or by arrival would
  // show up here as "late".
  EXPECT_EQ(page.send(R"({"type":"eval","js":"x"})"), "\"fresh\"");
}

TEST(HandleLine, AfterATimeoutAProbeTellsAPageThatStillRunsFromOneThatIsStuck) {
  struct Case {
    const char* name;
    bool page_runs_scripts;  // a script that never settles leaves it running; a loop does not
    std::chrono::milliseconds probe;
    const char* reply;
    int told;               // how often `not_answering` is called
    std::size_t scripts;    // the request's script, then the probe when there is one
  };
  // The rows separate the three outcomes after the first wait: the probe also goes unanswered, the
  // probe is answered, or a zero probe time means no probe is sent. Just the first reports a stuck
  // page and calls the callback.
  const Case cases[] = {
      {"stuck page", false, 100ms, R"({"error":"timeout: the page is not answering"})", 1, 2},
      {"page still running", true, 100ms, R"({"error":"timeout"})", 0, 2},
      {"no probe asked for", false, 0ms, R"({"error":"timeout"})", 0, 1},
  };
  for (const Case& c : cases) {
    Answers answers;
    std::vector<std::string> scripts;
    std::vector<Answers::Deliver> held;  // kept alive: never answered
    const Evaluate evaluate = [&](std::string script, Answers::Deliver deliver) {
      // Must be computed before the script is moved into the list on the next line.
      const bool probe = script == kProbeScript;
      scripts.push_back(std::move(script));
      if (probe && c.page_runs_scripts) {
        deliver("1");
      } else {
        held.push_back(std::move(deliver));
      }
    };
    int told = 0;
    // The first wait is for the request itself, the second for the probe; the callback counts
    // reports of a page that does not answer.
    const Patience patience{100ms, c.probe, [&] { ++told; }};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handle_line(R"({"type":"eval","js":"while(true){}"})", evaluate, answers, patience),
              c.reply)
        << c.name;
    // The stuck page has to use up both waits, 100ms + 100ms = 200ms. The other rows need just the
    // first 100ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms + (c.told ? c.probe : 0ms)) << c.name;
    EXPECT_EQ(told, c.told) << c.name;
    ASSERT_EQ(scripts.size(), c.scripts) << c.name;
    if (c.scripts == 2) EXPECT_EQ(scripts[1], kProbeScript) << c.name;
    EXPECT_EQ(answers.open_count(), 0u) << c.name;  // both requests are closed
    // The message keeps the reply's shape and leads with the word clients match.
    const auto v = nlohmann::json::parse(c.reply);
    EXPECT_TRUE(v.at("error").get<std::string>().starts_with("timeout")) << c.name;
  }
}

TEST(Answers, EachRequestTakesOnlyItsOwnAnswerWhateverTheOrder) {
  Answers answers;
  auto a = answers.open();
  auto b = answers.open();
  auto c = answers.open();
  // Answers arrive in the order C, B, A while the main thread takes B, A, C. Taking B must
  // therefore not return C, which is already there, and C must still be waiting at the end.
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    c.deliver("C");
    b.deliver("B");
    b.deliver("B again");  // only the first answer counts
    a.deliver("A");
  });
  EXPECT_EQ(answers.take(b.id, 5s), "B");
  EXPECT_EQ(answers.take(a.id, 5s), "A");
  EXPECT_EQ(answers.take(c.id, 5s), "C");
  t.join();
  EXPECT_EQ(answers.open_count(), 0u);
}

TEST(Answers, AnswerDeliveredBeforeTheWaitIsFoundAtOnce) {
  Answers answers;
  auto r = answers.open();
  r.deliver("early");
  // With no time to wait, this succeeds just because the answer was stored before the call.
  EXPECT_EQ(answers.take(r.id, 0ms), "early");
  EXPECT_EQ(answers.take(r.id, 0ms), std::nullopt);  // taken: the request is closed
}

TEST(Answers, ShutdownEndsAWaitAndADeliveryAfterTheBoardIsGoneIsHarmless) {
  // Declared outside the block so that the function outlives the board it delivers to.
  Answers::Deliver late;
  {
    Answers answers;
    auto r = answers.open();
    late = r.deliver;
    std::thread t([&] {
      std::this_thread::sleep_for(20ms);
      answers.shutdown();
    });
    const auto start = std::chrono::steady_clock::now();
    // The 60s limit is far above the 5s checked below, so a quick return shows that shutdown ended
    // the wait, not the timeout.
    EXPECT_EQ(answers.take(r.id, 60s), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // The thread refers to the board, so it must finish before the block destroys it.
    t.join();
  }
  // There is nothing to assert: the call has to return normally although its board is destroyed.
  late("after");
}

TEST(Http, RequestAndHeaderLinesAreRecognisedJsonIsNot) {
  // Covers request lines with several methods and versions, and header lines with and without a
  // space after the colon.
  for (std::string_view line : {"POST / HTTP/1.1", "GET /x?y HTTP/1.0", "OPTIONS * HTTP/2",
                                "Host: 127.0.0.1:9876", "content-type: text/plain",
                                "Origin:http://evil.example"}) {
    EXPECT_TRUE(looks_like_http(line)) << line;
  }
  // Near misses: a quoted header is a JSON string, "POST /" lacks a version, "post" is lower case,
  // and the two spaces in "GET  HTTP/1.1" enclose an empty target.
  for (std::string_view line : {R"({"type":"ping"})", "null", "\"Host: x\"", "[1]", "POST /",
                                "post / HTTP/1.1", "GET  HTTP/1.1", ""}) {
    EXPECT_FALSE(looks_like_http(line)) << line;
  }
}

TEST(Utf8, ValidAndInvalidSequences) {
  EXPECT_TRUE(is_valid_utf8("plain é € 𝄞"));
  // In order: a missing continuation byte, an overlong slash, the surrogate U+D800, a lead byte
  // above F4, and a byte that cannot occur in UTF-8.
  for (std::string_view bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "a\xFFz"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
  }
}

TEST(ResultLog, CutsAt80BytesOnACharacterBoundaryAndAlwaysAddsDots) {
  // The dots appear even though nothing was cut, so they do not signal a shortened result.
  EXPECT_EQ(result_log_line("2"), "[tutorial-ipc] Got result: 2...\n");
  const std::string ascii(100, 'a');
  EXPECT_EQ(result_log_line(ascii), "[tutorial-ipc] Got result: " + std::string(80, 'a') + "...\n");
  // 79 ASCII bytes then a 2-byte "é": byte 80 is inside it, so the cut backs up to 79.
  const std::string mixed = std::string(79, 'b') + "\xC3\xA9" + "tail";
  EXPECT_EQ(result_log_line(mixed), "[tutorial-ipc] Got result: " + std::string(79, 'b') + "...\n");
  // Exactly 80 bytes: nothing cut.
  const std::string exact = std::string(78, 'c') + "\xC3\xA9";
  EXPECT_EQ(result_log_line(exact), "[tutorial-ipc] Got result: " + exact + "...\n");
}

}  // namespace
}  // namespace bridge

// The bridge's line protocol and script templates, without sockets or a page: a fake page
// answers through the slot the way tutorial_bridge_result does.
#include "bridge/protocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace bridge {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kReport = "window.__vellumark_invoke('tutorial_bridge_result',{data:";

TEST(Templates, EvalIsTheExactConcatenation) {
  EXPECT_EQ(eval_script("return 1+1"),
            "(async()=>{try{const __r=await(async()=>{return 1+1})();" + std::string(kReport) +
                "JSON.stringify(__r??null)})}catch(e){" + std::string(kReport) +
                "JSON.stringify({__error:e.message})})}})();");
}

TEST(Templates, QueryInsertsTheSelectorAsAJsonLiteralAtBothPlaces) {
  const std::string lit = R"("a[title=\"x\"]")";
  EXPECT_EQ(query_script("a[title=\"x\"]"),
            "(async()=>{try{const el=document.querySelector(" + lit + ");if(!el){" +
                std::string(kReport) + "JSON.stringify({__error:\"not found: \"+" + lit +
                "})});return}const r=el.getBoundingClientRect();" + std::string(kReport) +
                "JSON.stringify({x:r.x,y:r.y,width:r.width,height:r.height})})}catch(e){" +
                std::string(kReport) + "JSON.stringify({__error:e.message})})}})();");
}

TEST(Templates, InvokePassesNameAsLiteralAndArgumentsAsGiven) {
  EXPECT_EQ(invoke_script("get_app_version", "null"),
            "(async()=>{try{const r=await window.__tutorial_invoke(\"get_app_version\",null);" +
                std::string(kReport) + "JSON.stringify(r??{ok:true})})}catch(e){" +
                std::string(kReport) + "JSON.stringify({__error:e.message})})}})();");
}

TEST(Replies, ErrorMessageIsEscapedSoTheReplyStaysJson) {
  const std::string reply = error_reply("parse: bad \"quote\" and \\ back\nslash");
  const auto v = nlohmann::json::parse(reply);
  EXPECT_EQ(v.at("error"), "parse: bad \"quote\" and \\ back\nslash");
  EXPECT_EQ(v.size(), 1u);
  EXPECT_EQ(ok_reply(), R"({"ok":true})");
}

// A page that records each script and answers with a fixed text (or never).
struct FakePage {
  std::shared_ptr<TutorialBridge> slot = std::make_shared<TutorialBridge>();
  std::vector<std::string> scripts;
  std::optional<std::string> answer;
  Evaluate evaluate() {
    return [this](std::string script) {
      scripts.push_back(std::move(script));
      if (answer) slot->put(*answer);
    };
  }
  std::optional<std::string> send(std::string_view line, std::chrono::milliseconds t = 2s) {
    return handle_line(line, evaluate(), *slot, t);
  }
};

TEST(HandleLine, FixedRepliesWithoutThePage) {
  struct Case {
    std::string line;
    std::optional<std::string> reply;
  };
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
  EXPECT_TRUE(v.at("error").get<std::string>().starts_with("parse: ")) << *reply;
}

TEST(HandleLine, DeeplyNestedLinesGetParseErrorsNotACrash) {
  FakePage page;
  for (const std::string& line :
       {std::string(1 << 20, '['), "{\"type\":\"ping\",\"x\":" + std::string(100000, '[') +
                                       std::string(100000, ']') + "}"}) {
    const auto reply = page.send(line);
    ASSERT_TRUE(reply);
    const auto v = nlohmann::json::parse(*reply);
    EXPECT_TRUE(v.at("error").get<std::string>().starts_with("parse: ")) << *reply;
  }
  EXPECT_EQ(page.send(R"({"type":"ping","x":[[[1]]]})"), R"({"ok":true})");
}

TEST(HandleLine, PageAnswerIsTheReplyUnchanged) {
  FakePage page;
  page.answer = "2";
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
  page.send(R"({"type":"invoke","command":"get_page","args":{ "path" : "a", "pageIndex":1 }})");
  EXPECT_EQ(page.scripts.back(), invoke_script("get_page", R"({"path":"a","pageIndex":1})"));
  // A missing or non-text command name is the empty text, not an error.
  page.send(R"({"type":"invoke","command":3})");
  EXPECT_EQ(page.scripts.back(), invoke_script("", "{}"));
}

TEST(HandleLine, NoAnswerIsATimeoutAndALateAnswerIsClearedByTheNextRequest) {
  FakePage page;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(page.send(R"({"type":"eval","js":"x"})", 100ms), R"({"error":"timeout"})");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  page.slot->put("\"late\"");  // arrives after the timeout
  page.answer = "\"fresh\"";
  EXPECT_EQ(page.send(R"({"type":"eval","js":"x"})"), "\"fresh\"");
}

TEST(Slot, AnswerFromAnotherThreadWakesTheWaiter) {
  TutorialBridge slot;
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    slot.put("a");
  });
  EXPECT_EQ(slot.take(5s), "a");
  t.join();
  EXPECT_EQ(slot.take(1ms), std::nullopt);  // taking leaves it empty
}

TEST(Slot, AnswerDeliveredBeforeTheWaitIsFoundAtOnce) {
  TutorialBridge slot;
  slot.put("early");
  EXPECT_EQ(slot.take(0ms), "early");
}

TEST(Http, RequestAndHeaderLinesAreRecognisedJsonIsNot) {
  for (std::string_view line : {"POST / HTTP/1.1", "GET /x?y HTTP/1.0", "OPTIONS * HTTP/2",
                                "Host: 127.0.0.1:9876", "content-type: text/plain",
                                "Origin:http://evil.example"}) {
    EXPECT_TRUE(looks_like_http(line)) << line;
  }
  for (std::string_view line : {R"({"type":"ping"})", "null", "\"Host: x\"", "[1]", "POST /",
                                "post / HTTP/1.1", "GET  HTTP/1.1", ""}) {
    EXPECT_FALSE(looks_like_http(line)) << line;
  }
}

TEST(Utf8, ValidAndInvalidSequences) {
  EXPECT_TRUE(is_valid_utf8("plain é € 𝄞"));
  for (std::string_view bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "a\xFFz"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
  }
}

TEST(ResultLog, CutsAt80BytesOnACharacterBoundaryAndAlwaysAddsDots) {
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

// The automation bridge of the running app: the protocol, the page's answers, the error
// replies, the timeout, and the checks that keep other programs out.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "app/product.h"
#include "e2e/harness.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

TEST(Bridge, PingWithAndWithoutSurroundingSpaceAndEmptyLinesUnanswered) {
  e2e::Client c(app().port());
  c.send("\n\r\n");
  EXPECT_EQ(c.request(R"({"type":"ping"})"), R"({"ok":true})");
  EXPECT_EQ(c.request("   {\"type\":\"ping\"}  \r"), R"({"ok":true})");
}

TEST(Bridge, EvalRunsScriptAsTheBodyOfAnAsyncFunction) {
  struct Case {
    const char* js;
    Json expected;
  };
  const Case cases[] = {
      {"return 1+1", 2},
      {"1+1", nullptr},
      {"throw new Error('x')", Json{{"__error", "x"}}},
      {"return await new Promise(r => setTimeout(() => r('later'), 50))", "later"},
      {"return {a: [1, 'two']}", Json{{"a", {1, "two"}}}},
      {"return document.title", "Vellumark"},
  };
  for (const Case& c : cases) EXPECT_EQ(app().eval(c.js), c.expected) << c.js;
}

TEST(Bridge, QueryGivesTheBoundingRectangleOrNotFound) {
  const Json r = Json::parse(app().client().request(R"({"type":"query","selector":"#root"})").value());
  for (const char* k : {"x", "y", "width", "height"}) EXPECT_TRUE(r.at(k).is_number()) << r;
  EXPECT_GT(r.at("width").get<double>(), 0);
  EXPECT_EQ(app().client().request(R"({"type":"query","selector":"[data-x=\"no such\"]"})"),
            R"({"__error":"not found: [data-x=\"no such\"]"})");
}

TEST(Bridge, ErrorRepliesOfTheProtocolAreJsonAndKeepTheConnection) {
  e2e::Client c(app().port());
  EXPECT_EQ(c.request(R"({"type":"jump"})"), R"({"error":"unknown: jump"})");
  EXPECT_EQ(c.request(R"({"type":3})"), R"({"error":"unknown: "})");
  EXPECT_EQ(c.request(R"({"type":"eval","js":""})"), R"({"error":"empty js"})");
  EXPECT_EQ(c.request(R"({"type":"query"})"), R"({"error":"empty selector"})");
  const auto parse = c.request(R"({"type":"ping",)");
  ASSERT_TRUE(parse);
  EXPECT_TRUE(Json::parse(*parse).at("error").get<std::string>().starts_with("parse: ")) << *parse;
  EXPECT_EQ(c.request(R"({"type":"ping"})"), R"({"ok":true})");
}

TEST(Bridge, InvokeGoesThroughThePageAndReportsCommandErrors) {
  EXPECT_EQ(app().client().request(R"({"type":"invoke","command":"get_app_version"})"),
            "\"" VM_PRODUCT_VERSION "\"");
  EXPECT_EQ(app().invoke("Get_App_Version"),
            (Json{{"__error", "Unknown command: Get_App_Version"}}));
  const Json bad = app().invoke("get_page", {{"path", "x.pdf"}, {"pageIndex", -1}, {"scale", 1}});
  const std::string text = bad.at("__error");
  EXPECT_NE(text.find("get_page"), std::string::npos) << text;
  EXPECT_NE(text.find("pageIndex"), std::string::npos) << text;
  // A command whose result is null answers with the ok object.
  EXPECT_EQ(app().invoke("save_field_values", {{"values", Json::object()}}), (Json{{"ok", true}}));
}

TEST(Bridge, TutorialBridgeResultIsLoggedAndFillsTheSlot) {
  // The command only logs now: the request gets its own script's answer, the ok object.
  const Json reply = app().invoke("tutorial_bridge_result", {{"data", "\"handed over\""}});
  EXPECT_EQ(reply, (Json{{"ok", true}})) << reply;
  EXPECT_NE(app().stderr_text().find("[tutorial-ipc] Got result: \"handed over\"..."),
            std::string::npos);
  // Once the late answer has arrived, the next request clears it and gets its own.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app().eval("return 3"), 3);
}

TEST(Bridge, APageThatNeverAnswersTimesOutAndTheNextRequestIsServed) {
  e2e::Client c(app().port());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.request(R"x({"type":"eval","js":"return new Promise(() => {})"})x", 30s),
            R"({"error":"timeout"})");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 9500ms);
  EXPECT_LT(waited, 20s);
  EXPECT_EQ(c.request(R"({"type":"ping"})"), R"({"ok":true})");
  EXPECT_EQ(c.request(R"({"type":"eval","js":"return 'next'"})"), "\"next\"");
}

TEST(Bridge, ClientsAskingAtOnceEachGetTheirOwnAnswer) {
  constexpr int kClients = 6, kRounds = 4;
  std::vector<std::thread> threads;
  std::mutex m;
  std::vector<std::string> wrong;
  int right = 0;
  for (int k = 0; k < kClients; ++k) {
    threads.emplace_back([&, k] {
      e2e::Client c(app().port());
      for (int round = 0; round < kRounds; ++round) {
        const std::string mine = "client " + std::to_string(k) + " round " + std::to_string(round);
        // Answers come back in a shuffled order: each waits a random time first.
        const std::string js = "await new Promise(r => setTimeout(r, Math.random() * 120));"
                               "return '" + mine + "'";
        const auto reply = c.request(Json{{"type", "eval"}, {"js", js}}.dump());
        std::lock_guard lock(m);
        if (reply == Json(mine).dump()) {
          ++right;
        } else {
          wrong.push_back(mine + " got " + reply.value_or("nothing"));
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(right, kClients * kRounds);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(Bridge, AScriptThatDoesNotParseIsReportedAtOnce) {
  e2e::Client c(app().port());
  for (const char* js : {"return (", "}{", "let let = 1"}) {
    const auto start = std::chrono::steady_clock::now();
    const auto reply = c.request(Json{{"type", "eval"}, {"js", js}}.dump(), 30s);
    ASSERT_TRUE(reply) << js;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << js;
    const Json v = Json::parse(*reply);
    ASSERT_TRUE(v.is_object() && v.size() == 1 && v.contains("__error")) << *reply;
    EXPECT_NE(v.at("__error").get<std::string>().find("SyntaxError"), std::string::npos) << *reply;
  }
  EXPECT_EQ(c.request(R"({"type":"eval","js":"return 'next'"})"), "\"next\"");
}

TEST(Bridge, PageConnectsOnlyToItselfAndTheProductSite) {
  const Json r = app().eval(R"(
    let violated = null;
    document.addEventListener('securitypolicyviolation', (e) => { violated = e.violatedDirective; });
    let outcome;
    try { await fetch('https://example.invalid/collect', {method: 'POST', body: 'x'}); outcome = 'sent'; }
    catch (e) { outcome = 'refused'; }
    await new Promise(r => setTimeout(r, 100));
    const own = await fetch('vellumark://app/index.html');
    return [outcome, violated, own.status];)");
  EXPECT_EQ(r, (Json{"refused", "connect-src", 200}));
  EXPECT_NE(app().eval("return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]')"
                       "?.content ?? ''")
                .get<std::string>()
                .find("connect-src 'self' https://vellumark.app"),
            std::string::npos);
}

TEST(Bridge, AnHttpRequestIsCutOffBeforeItsBodyRuns) {
  app().eval("window.__e2e_http_probe = 0; return null");
  e2e::Client c(app().port());
  c.send(
      "POST / HTTP/1.1\r\nHost: 127.0.0.1:9876\r\nContent-Type: text/plain\r\n\r\n"
      "{\"type\":\"eval\",\"js\":\"window.__e2e_http_probe = 1\"}\n");
  EXPECT_TRUE(c.closed());
  EXPECT_EQ(app().eval("return window.__e2e_http_probe"), 0);
  EXPECT_NE(app().stderr_text().find("[tutorial-server] Closed a connection that sent HTTP"),
            std::string::npos);
}

TEST(Bridge, ALineOverOneMebibyteIsCutOff) {
  e2e::Client c(app().port());
  const std::string big = "{\"type\":\"eval\",\"js\":\"return 1//" + std::string(1 << 20, 'a');
  c.send(big);
  EXPECT_TRUE(c.closed(10s));
  EXPECT_NE(app().stderr_text().find("request line over 1048576 bytes"), std::string::npos);
  EXPECT_EQ(app().client().request(R"({"type":"ping"})"), R"({"ok":true})");
}

TEST(Bridge, PageCannotLoadImagesFromTheWeb) {
  const Json r = app().eval(R"(
    return await new Promise((resolve) => {
      let violated = null;
      document.addEventListener('securitypolicyviolation', (e) => { violated = e.violatedDirective; });
      const img = new Image();
      img.onload = () => resolve('loaded');
      img.onerror = () => setTimeout(() => resolve(violated), 100);
      img.src = 'https://example.invalid/track.png';
    });)");
  EXPECT_EQ(r, "img-src");
  const Json data = app().eval(R"(
    return await new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img.width);
      img.onerror = () => resolve('blocked');
      img.src = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
    });)");
  EXPECT_EQ(data, 1);
}

// xdotool on the test display; its output, trimmed. Empty when it failed.
std::string xdotool(const std::string& args) {
  std::string out;
  const int rc = e2e::run("DISPLAY=" + e2e::shared_display().name() + " timeout 30 xdotool " + args, &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return rc == 0 ? out : std::string();
}

// The window offering to reload the page, found by its title (the first one); empty: none.
std::string reload_offer_window(bool wait) {
  const std::string id =
      xdotool(std::string("search ") + (wait ? "--sync " : "") + "--onlyvisible --name '^Page Not Answering$'");
  return id.substr(0, id.find('\n'));
}

// A script's answer on `c`, parsed (discarded when it is not JSON).
Json eval_on(e2e::Client& c, const std::string& js) {
  const auto reply = c.request(Json{{"type", "eval"}, {"js", js}}.dump(), 20s);
  return reply ? Json::parse(*reply, nullptr, false) : Json(Json::value_t::discarded);
}

// Polls a script in the page on `c` until it returns `expected` (at most about `limit`).
bool eventually(e2e::Client& c, const std::string& js, const Json& expected,
                std::chrono::seconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto reply = c.request(Json{{"type", "eval"}, {"js", js}}.dump(), 20s);
    if (reply && Json::parse(*reply, nullptr, false) == expected) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// Places a Void stamp from the keyboard (Enter on its palette card puts it in the middle of the
// page) and waits until the page has remembered it in the core's session memory with `pdf` as
// the open document. Sets the placed stamp's test id; a fatal failure otherwise.
void place_void_stamp_remembered(e2e::Client& c, const std::filesystem::path& pdf, std::string* stamp_id) {
  eval_on(c,
      "const card = document.querySelector('[data-testid=\"stamp-void\"]');"
      "card.focus();"
      "card.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
      "return null");
  ASSERT_TRUE(eventually(c, "return document.querySelectorAll('.stamp-overlay').length", 1));
  *stamp_id =
      eval_on(c, "return document.querySelector('[data-testid^=\"placed-stamp-\"]').dataset.testid")
          .get<std::string>();
  const auto remembered = [&] {
    const auto reply = c.request(R"({"type":"invoke","command":"recall_session"})");
    const Json s = reply ? Json::parse(*reply, nullptr, false) : Json();
    return s.is_object() && s.at("document_path") == pdf.string() &&
           s.at("state").get<std::string>().find(stamp_id->substr(std::string("placed-stamp-").size())) !=
               std::string::npos;
  };
  for (int i = 0; i < 50 && !remembered(); i++) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(remembered());
}

// Last: the page is held by a script for a while and then loaded again.
TEST(Bridge, AScriptThatNeverReturnsIsReportedAndReloadingKeepsTheDocumentAndItsStamps) {
  // Its own connection, busy all along: the shared one would be closed as idle while the page
  // is held.
  e2e::Client c(app().port());
  const auto pdf = app().work_dir() / "held page.pdf";
  fixtures::write_blank_pdf(pdf, 2);
  eval_on(c, "await window.__tutorial_open_file(" + Json(pdf.string()).dump() + "); return null");
  ASSERT_TRUE(eventually(c, "return document.querySelector('.page-image')?.naturalWidth > 0", true));
  // A stamp placed from the keyboard, remembered in the core before anything holds the page.
  std::string stamp_id;
  ASSERT_NO_FATAL_FAILURE(place_void_stamp_remembered(c, pdf, &stamp_id));

  const auto hold = [&] {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.request(R"({"type":"eval","js":"while(true){}"})", 40s),
              R"({"error":"timeout: the page is not answering"})");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 11500ms);  // the timeout, then the probe
  };
  hold();
  // Declined: the offer goes, the bridge still answers, and the next stuck request offers again.
  std::string offer = reload_offer_window(true);
  ASSERT_FALSE(offer.empty()) << app().stderr_text();
  xdotool("windowfocus --sync " + offer + " key Escape");
  for (int i = 0; i < 50 && !reload_offer_window(false).empty(); i++) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(reload_offer_window(false), "");
  EXPECT_EQ(c.request(R"({"type":"ping"})"), R"({"ok":true})");
  hold();
  offer = reload_offer_window(true);
  ASSERT_FALSE(offer.empty()) << app().stderr_text();
  // Reload (the button that has the focus).
  xdotool("windowfocus --sync " + offer + " key Return");
  for (int i = 0; i < 100 && app().stderr_text().find("[window] Reloading the page") == std::string::npos; i++) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_NE(app().stderr_text().find("[window] Reloading the page"), std::string::npos);
  EXPECT_EQ(reload_offer_window(false), "");

  // The new page answers, with the same document open and the same stamp placed on it.
  app().wait_until_ready(60s);
  EXPECT_TRUE(eventually(c, "return document.querySelectorAll('.stamp-overlay').length", 1));
  EXPECT_EQ(eval_on(c, "return !!document.querySelector('[data-testid=" + Json(stamp_id).dump() + "]')"), true);
  EXPECT_EQ(eval_on(c, "return document.title.includes('held page.pdf')"), true);
  EXPECT_TRUE(eventually(c, "return document.querySelector('.page-image')?.naturalWidth > 0", true));
  EXPECT_EQ(c.request(R"({"type":"eval","js":"return 6*7"})"), "42");
  EXPECT_EQ(c.request(R"({"type":"invoke","command":"get_app_version"})"), "\"0.6.15\"");
}

// A protected document, unlocked in the window's password dialog: after the page is reloaded
// it opens again with the password typed before (no dialog) and with its stamp.
TEST(Bridge, AfterReloadingAProtectedDocumentOpensAgainWithoutAskingAndKeepsItsStamp) {
  e2e::Client c(app().port());
  const auto plain = app().work_dir() / "plain for lock.pdf";
  const auto pdf = app().work_dir() / "locked page.pdf";
  fixtures::write_blank_pdf(plain, 2);
  ASSERT_EQ(fixtures::run("qpdf --encrypt s3cret-word owner 256 -- " + fixtures::quote(plain) + " " +
                          fixtures::quote(pdf)),
            0);
  const std::string dialog = "document.querySelector('[data-testid=\"password-dialog\"]')";
  const std::string image_ready = "return document.querySelector('.page-image')?.naturalWidth > 0";
  const std::string locked_open =
      "return document.title.includes('locked page.pdf') && !" + dialog;

  // Opening it asks for the password; the field has the focus.
  eval_on(c, "await window.__tutorial_open_file(" + Json(pdf.string()).dump() + "); return null");
  ASSERT_TRUE(eventually(c, "return !!" + dialog, true));
  ASSERT_TRUE(eventually(c, "return document.activeElement?.dataset.testid", "password-input"));
  const std::string window =
      xdotool("search --onlyvisible --classname '^app\\.vellumark\\.desktop$'");
  ASSERT_FALSE(window.empty());
  xdotool("windowfocus --sync " + window.substr(0, window.find('\n')));
  xdotool("type --delay 20 s3cret-word");
  ASSERT_TRUE(eventually(c, "return document.activeElement?.value", "s3cret-word"));
  xdotool("key Return");
  ASSERT_TRUE(eventually(c, locked_open, true));
  ASSERT_TRUE(eventually(c, image_ready, true));

  std::string stamp_id;
  ASSERT_NO_FATAL_FAILURE(place_void_stamp_remembered(c, pdf, &stamp_id));

  const auto reloads = [] {
    const std::string err = app().stderr_text();
    size_t n = 0;
    for (auto at = err.find("[window] Reloading the page"); at != std::string::npos;
         at = err.find("[window] Reloading the page", at + 1)) {
      n++;
    }
    return n;
  };
  const size_t reloads_before = reloads();
  // A mark in this page, gone once the page has been loaded anew.
  ASSERT_EQ(eval_on(c, "window.__before_reload = true; return window.__before_reload"), true);
  EXPECT_EQ(c.request(R"({"type":"eval","js":"while(true){}"})", 40s),
            R"({"error":"timeout: the page is not answering"})");
  const std::string offer = reload_offer_window(true);
  ASSERT_FALSE(offer.empty()) << app().stderr_text();
  xdotool("windowfocus --sync " + offer + " key Return");
  for (int i = 0; i < 100 && reloads() == reloads_before; i++) std::this_thread::sleep_for(100ms);
  ASSERT_EQ(reloads(), reloads_before + 1);
  EXPECT_EQ(reload_offer_window(false), "");

  // The new page: the same document, no password asked, the same stamp.
  app().wait_until_ready(60s);
  EXPECT_EQ(eval_on(c, "return window.__before_reload ?? null"), nullptr);
  EXPECT_TRUE(eventually(c, "return document.querySelectorAll('.stamp-overlay').length", 1));
  EXPECT_EQ(eval_on(c, "return !!document.querySelector('[data-testid=" + Json(stamp_id).dump() + "]')"), true);
  EXPECT_EQ(eval_on(c, locked_open), true);
  EXPECT_EQ(eval_on(c, "return !!document.querySelector('[data-testid=\"password-input\"]')"), false);
  EXPECT_TRUE(eventually(c, image_ready, true));
  EXPECT_EQ(eval_on(c, "return document.querySelector('.error-toast')?.textContent ?? null"),
            nullptr);
}

}  // namespace

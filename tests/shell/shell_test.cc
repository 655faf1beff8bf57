// The window's parts that need no display: the embedded asset table and its decompression,
// which addresses are opened or fetched, the scripted dialogs of the end-to-end tests, the pool.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <future>

#include "commands/library_test_support.h"
#include "shell/asset_store.h"
#include "shell/pool.h"
#include "shell/scripted_dialogs.h"
#include "shell/url_policy.h"

namespace shell {
namespace {

// Exercises window support code without opening a window: lookup and Brotli decompression of
// embedded assets, URL checks, dialogs answered from a text file, and a worker pool. The URL
// checks are pure functions of the address, while the scripted dialogs keep their state in an
// answers file and write a log beside it. The pool test uses promises to prove that two tasks
// overlap.
TEST(Assets, EmbeddedPageIsServedDecompressedAndMissingFilesAreAbsent) {
  AssetStore store(embedded_assets());
  const auto page = store.get("index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->mime_type, "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("__vellumark_ready"), std::string::npos);
  EXPECT_EQ(store.get("nope.js"), std::nullopt);
  EXPECT_EQ(store.get("/index.html"), std::nullopt);  // paths are relative
}

TEST(Assets, CorruptOrTruncatedBrotliIsAnError) {
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00};
  EXPECT_THROW(brotli_decompress(garbage, sizeof garbage), std::runtime_error);
  const Asset& a = embedded_assets().front();
  // Half of a valid stream decodes without a bad byte but never reaches its end, so the decoder
  // must treat running out of input as an error instead of returning a partial page. The full size
  // on the next line shows that the asset itself is sound.
  EXPECT_THROW(brotli_decompress(a.brotli_data, a.brotli_size / 2), std::runtime_error);
  EXPECT_NO_THROW(brotli_decompress(a.brotli_data, a.brotli_size));
}

TEST(UrlPolicy, OnlyWebMailAndPhoneAddressesAreOpened) {
  for (const char* url : {"https://vellumark.app", "http://example.com/x", "HTTPS://A.B",
                          "mailto:support@vellumark.app", "tel:+441234"}) {
    EXPECT_TRUE(is_openable_url(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "vellumark://app/x",
                          "smb://host/share", "/usr/bin/xterm", "", "data:text/html,x"}) {
    EXPECT_FALSE(is_openable_url(url)) << url;
  }
}

TEST(UrlPolicy, HttpClientReachesOnlyTheProductSite) {
  for (const char* url : {"https://vellumark.app/latest.json", "https://VELLUMARK.app/",
                          "https://vellumark.app?x=1"}) {
    EXPECT_TRUE(is_product_site_url(url)) << url;
  }
  // Each address misses in one way: plain http, the site's name as a prefix of another host or
  // only in the path, user information before the host, an explicit port, another scheme, or no
  // scheme. A search for the name within the string would accept them.
  for (const char* url :
       {"http://vellumark.app/latest.json", "https://vellumark.app.evil.com/",
        "https://evil.com/vellumark.app", "https://user@vellumark.app/", "https://vellumark.app:444/",
        "https://vellumark.app@evil.com/", "ftp://vellumark.app/", "vellumark.app/latest.json"}) {
    EXPECT_FALSE(is_product_site_url(url)) << url;
  }
}

TEST(UrlPolicy, AssetPathsComeOnlyFromTheAppHost) {
  struct Case {
    const char* url;
    bool ok;
    const char* path;
  };
  const Case cases[] = {
      {"vellumark://app/index.html", true, "index.html"},
      {"vellumark://app/", true, "index.html"},
      {"vellumark://app", true, "index.html"},
      {"vellumark://app/fonts/a.ttf?v=2#x", true, "fonts/a.ttf"},
      {"vellumark://other/index.html", false, ""},
      {"https://app/index.html", false, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(asset_path_of(c.url, path), c.ok) << c.url;
    // The path is compared only on success. An empty path becomes index.html, and the query and
    // fragment are cut off, so fonts/a.ttf?v=2#x gives fonts/a.ttf.
    if (c.ok) EXPECT_EQ(path, c.path) << c.url;
  }
}

TEST(ScriptedDialogs, AnswersInOrderReReadingTheFileAndLoggingEachCall) {
  vm_test::TempDir dir;
  const auto answers = dir.path() / "answers";
  vm_test::write_all(answers, "\"/a/b.pdf\"\nnull\n");
  ScriptedDialogs dialogs(answers);
  commands::DialogOptions o;
  o.filters = {{"PDF Files", {"pdf"}}};
  o.suggested_name = "stamped.pdf";
  EXPECT_EQ(dialogs.save_file(o), "/a/b.pdf");
  EXPECT_EQ(dialogs.open_file({}), std::nullopt);  // null: cancelled
  EXPECT_EQ(dialogs.pick_folder({}), std::nullopt);  // no line yet: cancelled
  // The call before this found no third line and used none up, so the line appended here becomes
  // the answer to the next call.
  std::ofstream(answers, std::ios::app) << "\"/later\"\n";
  EXPECT_EQ(dialogs.pick_folder({}), "/later");  // appended while running
  std::ifstream log(answers.string() + ".log");
  std::string first;
  std::getline(log, first);
  // Both sides are parsed so that key order and spacing in the log don't matter. The unset start
  // directory is logged as null, not left out.
  EXPECT_EQ(nlohmann::json::parse(first),
            nlohmann::json::parse(R"({"kind":"save_file","filters":[{"name":"PDF Files","extensions":["pdf"]}],
                                      "suggested_name":"stamped.pdf","start_directory":null})"));
}

TEST(ScriptedDialogs, AMultiSelectDialogTakesAListAndTheOthersItsFirstEntry) {
  vm_test::TempDir dir;
  const auto answers = dir.path() / "answers";
  // Each call takes one line whatever its form, so the five lines here answer the five calls below
  // in turn, the empty list included.
  vm_test::write_all(answers,
                     "[\"/a/one.pdf\",\"/b/two.pdf\"]\n\"/c/only.pdf\"\n[]\n[\"/d/x.pdf\"]\nnull\n");
  ScriptedDialogs dialogs(answers);
  using Files = std::vector<std::string>;
  EXPECT_EQ(dialogs.open_files({}), (Files{"/a/one.pdf", "/b/two.pdf"}));
  EXPECT_EQ(dialogs.open_files({}), (Files{"/c/only.pdf"}));  // a string: one file
  EXPECT_EQ(dialogs.open_files({}), std::nullopt);            // nothing chosen: cancelled
  EXPECT_EQ(dialogs.open_file({}), "/d/x.pdf");               // a one-file dialog takes the first
  EXPECT_EQ(dialogs.open_files({}), std::nullopt);            // null: cancelled
  std::ifstream log(answers.string() + ".log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(nlohmann::json::parse(first)["kind"], "open_files");
}

TEST(Pool, RunsTasksOnOtherThreadsSeveralAtOnce) {
  // Two workers are the least that can pass, since each task holds its thread until the release.
  WorkerPool pool(2);
  std::promise<void> both_started;
  std::atomic<int> started{0};
  std::promise<void> release;
  // A shared future lets both tasks wait for the same release; a plain future can be waited on
  // through one owner only.
  std::shared_future<void> released = release.get_future().share();
  auto task = [&] {
    // The atomic increment gives 2 to exactly one task, so the promise is set once; setting it
    // again would throw.
    if (++started == 2) both_started.set_value();
    released.wait();
  };
  pool.submit(task);
  pool.submit(task);
  // Two tasks block at the same time: the pool does not run them one by one.
  EXPECT_EQ(both_started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The check above is an EXPECT, so this line is reached even after a timeout and the blocked
  // tasks can return.
  release.set_value();
}

}  // namespace
}  // namespace shell

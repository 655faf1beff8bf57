// The render service: lanes served in order, the newest page request wins, results reach the
// caller, and an idle service hands the library to anyone else who waits for it.
#include "commands/render_service.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/pages.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/pdfium.h"
#include "util/base64.h"

using commands::RenderLane;
using commands::RenderService;
using commands::Reply;

namespace {

// Records the replies in the order they are delivered.
struct Deliveries {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> seen;

  commands::RenderService::Deliver to(std::string name) {
    return [this, name](Reply r) {
      std::lock_guard lock(mutex);
      seen.push_back(name + (r.ok ? ": " : ": error ") + r.text);
      changed.notify_all();
    };
  }
  std::vector<std::string> wait_for(size_t n) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= n; });
    return seen;
  }
};

RenderService::Work answer(std::string text) {
  return [text](commands::Context& c) {
    return Reply{c.pages != nullptr, text};  // the service's own context carries the cache
  };
}

// Holds the service's thread with a first document job (delivered as "d1: first") until
// release(), so that the requests submitted meanwhile are all waiting when it goes on.
class HeldThread {
 public:
  HeldThread(RenderService& service, Deliveries& out) {
    service.submit(RenderLane::Document, [opened = gate_.get_future().share()](commands::Context&) {
      opened.wait();
      return Reply{true, "first"};
    }, out.to("d1"));
  }
  void release() { gate_.set_value(); }

 private:
  std::promise<void> gate_;
};

}  // namespace

TEST(RenderService, LanesInOrderAndTheNewestPageRequestWins) {
  const commands::Context context;
  RenderService service(context);
  Deliveries out;
  // The first job holds the thread until every other request is queued.
  HeldThread held(service, out);
  service.submit(RenderLane::Thumbnail, answer("t1"), out.to("t1"));
  service.submit(RenderLane::Page, answer("p1"), out.to("p1"));
  service.submit(RenderLane::Page, answer("p2"), out.to("p2"));
  service.submit(RenderLane::Document, answer("d2"), out.to("d2"));
  service.submit(RenderLane::Page, answer("p3"), out.to("p3"));
  held.release();
  const std::string superseded = std::string("error ") + commands::kSupersededText;
  EXPECT_THAT(out.wait_for(6),
              ::testing::ElementsAre("p1: " + superseded, "p2: " + superseded, "d1: first",
                                     "d2: d2", "p3: p3", "t1: t1"));
}

TEST(RenderService, AWithdrawnThumbnailIsNeverDrawnAndTheNextWantedOneIs) {
  const commands::Context context;
  RenderService service(context);
  Deliveries out;
  std::mutex drawn_mutex;
  std::vector<std::string> drawn;  // what the thread actually ran, in order
  const auto draw = [&](std::string name) -> RenderService::Work {
    return [&, name](commands::Context&) {
      std::lock_guard lock(drawn_mutex);
      drawn.push_back(name);
      return Reply{true, name};
    };
  };
  std::promise<void> gate, started;
  auto open = gate.get_future().share();
  // Thumbnail 1 is being drawn (it waits for the gate) while the others queue behind it.
  service.submit(RenderLane::Thumbnail, [&, open](commands::Context& c) {
    started.set_value();
    open.wait();
    return draw("t1")(c);
  }, out.to("t1"), 1);
  started.get_future().wait();
  service.submit(RenderLane::Thumbnail, draw("t2"), out.to("t2"), 2);
  service.submit(RenderLane::Thumbnail, draw("t3"), out.to("t3"), 3);
  service.submit(RenderLane::Thumbnail, draw("plain"), out.to("plain"));  // no ticket: kept
  service.submit(RenderLane::Page, draw("p"), out.to("p"), 2);  // a page is never withdrawn
  // 1 is being drawn, 2 waits, 4 has not come yet, 0 is no ticket at all.
  const uint64_t withdrawn[] = {1, 2, 4, 0};
  service.withdraw(withdrawn);
  service.submit(RenderLane::Thumbnail, draw("t4"), out.to("t4"), 4);  // came after its withdrawal
  service.submit(RenderLane::Thumbnail, draw("t5"), out.to("t5"), 5);
  gate.set_value();
  const std::string gone = std::string("error ") + commands::kWithdrawnText;
  EXPECT_THAT(out.wait_for(7), ::testing::ElementsAre("t2: " + gone, "t4: " + gone, "t1: t1", "p: p",
                                                      "t3: t3", "plain: plain", "t5: t5"));
  {
    std::lock_guard lock(drawn_mutex);
    EXPECT_THAT(drawn, ::testing::ElementsAre("t1", "p", "t3", "plain", "t5"));
  }
  EXPECT_EQ(service.thumbnail_counts(),
            (commands::ThumbnailCounts{.drawn = 4, .withdrawn_waiting = 2, .withdrawn_while_drawn = 1}));
}

TEST(RenderService, WithdrawalsNotYetComeAreRememberedUpToABound) {
  const commands::Context context;
  RenderService service(context);
  Deliveries out;
  std::vector<uint64_t> early;
  for (uint64_t t = 100; t < 100 + RenderService::kRememberedTickets + 1; ++t) early.push_back(t);
  service.withdraw(early);
  // The oldest was forgotten and is drawn; the newest is still remembered.
  service.submit(RenderLane::Thumbnail, answer("oldest"), out.to("oldest"), 100);
  service.submit(RenderLane::Thumbnail, answer("newest"), out.to("newest"),
                 100 + RenderService::kRememberedTickets);
  const auto seen = out.wait_for(2);
  EXPECT_THAT(seen, ::testing::UnorderedElementsAre(
                        "oldest: oldest", std::string("newest: error ") + commands::kWithdrawnText));
}

TEST(RenderService, PageCommandsKeepTheirRepliesAndTheIdleServiceYieldsTheLibrary) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 3);
  const std::string path = (dir / "a.pdf").string();
  commands::Context context;
  RenderService service(context);
  const auto* get_page = commands::find_command("get_page");
  ASSERT_NE(get_page, nullptr);
  ASSERT_EQ(get_page->runs, commands::Runs::Render);

  Deliveries out;
  const std::string args = R"({"path":")" + path + R"(","pageIndex":2,"scale":0.2})";
  service.submit(commands::render_lane("get_page"), [get_page, args](commands::Context& c) {
    return commands::dispatch(*get_page, c, args);
  }, out.to("page"));
  const auto seen = out.wait_for(1);
  ASSERT_EQ(seen.size(), 1u);
  // Exactly what the command gives without the service.
  EXPECT_EQ(seen[0], "page: " + commands::dispatch(*get_page, context, args).text);

  // The describing of a chosen file, asked from another thread and waited for.
  const auto info = service.call([&](pdf_engine::render::DocumentCache& cache) {
    return commands::pages::describe_document(cache, path);
  });
  EXPECT_EQ(info.page_count, 3u);
  EXPECT_THROW(service.call([&](pdf_engine::render::DocumentCache& cache) {
                 return commands::pages::describe_document(cache, path + ".missing");
               }),
               pdf_engine::EngineError);

  // The service still holds the library; someone else loading it gets it after a short wait.
  const auto start = std::chrono::steady_clock::now();
  { const auto library = pdf_engine::pdfium::create_pdfium(); }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

namespace {

// Runs `read` in the thumbnail lane, served after every page request queued before it, and
// waits for its answer.
std::string after_queued_pages(RenderService& service,
                               std::function<std::string(pdf_engine::render::DocumentCache&)> read) {
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  service.submit(RenderLane::Thumbnail, [read](commands::Context& c) { return Reply{true, read(*c.pages)}; },
                 [answer](Reply r) { answer->set_value(r.text); });
  return future.get();
}

int page_draws(RenderService& service) {
  return std::stoi(after_queued_pages(
      service, [](pdf_engine::render::DocumentCache& cache) { return std::to_string(cache.page_draws()); }));
}

}  // namespace

// An open starts drawing page 1 in the shape the page asks first; the page's own request, by
// the Base64 command or by address, comes while that drawing waits its turn or after it is
// done, and is answered with the same image: one drawing in all, never two.
TEST(RenderService, TheFirstPageDrawnAtTheOpenIsTheOneThePageGets) {
  fixtures::TempDir dir;
  fixtures::write_text_pdf(dir / "a.pdf", 3);
  const std::string path = (dir / "a.pdf").string();
  const auto* open = commands::find_command("open_pdf_direct");
  const auto* get_page = commands::find_command("get_page");
  ASSERT_NE(open, nullptr);
  ASSERT_NE(get_page, nullptr);
  const std::string open_args = R"({"path":")" + path + R"("})";
  const std::string page_args = R"({"path":")" + path + R"(","pageIndex":0,"scale":1.5,"hideOwnStamps":true})";
  commands::Context plain;  // no cache: the command as the command line runs it
  const std::string expected_page = commands::dispatch(*get_page, plain, page_args).text;
  const std::string expected_open = commands::dispatch(*open, plain, open_args).text;

  enum class Asked { AfterItWasDrawn, WhileItWaits };
  enum class By { Command, Address };
  for (const Asked asked : {Asked::AfterItWasDrawn, Asked::WhileItWaits}) {
    for (const By by : {By::Command, By::Address}) {
      SCOPED_TRACE(testing::Message() << "asked " << (asked == Asked::AfterItWasDrawn ? "after" : "while waiting")
                                      << " by " << (by == By::Command ? "command" : "address"));
      RenderService service(plain);
      service.set_first_page({.scale = 1.5, .format = pdf_engine::render::ImageFormat::Png, .hide_own_stamps = true});
      Deliveries out;
      // The thread waits at `start` until the open is queued, and (asked while it waits) at
      // `gate`, a document request behind the open, until the page's request is queued too.
      std::promise<void> start, gate;
      auto started = start.get_future().share();
      auto held = gate.get_future().share();
      service.submit(RenderLane::Document, [started](commands::Context&) {
        started.wait();
        return Reply{true, {}};
      }, [](Reply) {});
      service.submit_open(path, [open, open_args](commands::Context& c) {
        return commands::dispatch(*open, c, open_args);
      }, out.to("open"));
      if (asked == Asked::WhileItWaits) {
        service.submit(RenderLane::Document, [held](commands::Context&) {
          held.wait();
          return Reply{true, "held"};
        }, out.to("hold"));
      }
      start.set_value();
      ASSERT_THAT(out.wait_for(1), ::testing::ElementsAre("open: " + expected_open));
      if (asked == Asked::AfterItWasDrawn) {
        EXPECT_EQ(page_draws(service), 1);
      }

      if (by == By::Command) {
        service.submit(RenderLane::Page, [get_page, page_args](commands::Context& c) {
          return commands::dispatch(*get_page, c, page_args);
        }, out.to("page"));
      } else {
        service.submit(RenderLane::PageView, [path](commands::Context& c) {
          return Reply{true, "\"" + util::base64_encode(commands::pages::page_file(
                                        *c.pages, path, 0, 1.5, pdf_engine::render::ImageFormat::Png,
                                        {.hide_own_stamps = true})) + "\""};
        }, out.to("page"));
      }
      gate.set_value();
      const auto seen = out.wait_for(asked == Asked::WhileItWaits ? 3 : 2);
      ASSERT_EQ(seen.size(), asked == Asked::WhileItWaits ? 3u : 2u);
      EXPECT_EQ(seen.back(), "page: " + expected_page);
      EXPECT_EQ(page_draws(service), 1);
      EXPECT_EQ(std::stoi(after_queued_pages(service, [](pdf_engine::render::DocumentCache& cache) {
                  return std::to_string(cache.document_loads());
                })), 1);
    }
  }
}

// Page 1 is drawn at the open in the shape last set; an open that fails, or a document without
// pages, draws nothing and replies as before.
TEST(RenderService, AnOpenDrawsPageOneInTheShapeSetAndNothingWhenThereIsNone) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  fixtures::write_pdf(dir / "none.pdf", {});
  commands::Context plain;
  const auto* open = commands::find_command("open_pdf_direct");
  ASSERT_NE(open, nullptr);
  struct Case {
    std::string file;
    bool opens;
    int draws;
  };
  for (const Case& c : {Case{"a.pdf", true, 1}, Case{"none.pdf", true, 0}, Case{"missing.pdf", false, 0}}) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    const std::string args = R"({"path":")" + path + R"("})";
    RenderService service(plain);
    service.set_first_page({.scale = 0.5, .format = pdf_engine::render::ImageFormat::Bmp, .hide_own_stamps = false});
    Deliveries out;
    service.submit_open(path, [open, args](commands::Context& ctx) { return commands::dispatch(*open, ctx, args); },
                        out.to("open"));
    const auto seen = out.wait_for(1);
    ASSERT_EQ(seen.size(), 1u);
    const commands::Reply expected = commands::dispatch(*open, plain, args);
    EXPECT_EQ(expected.ok, c.opens);
    EXPECT_EQ(seen[0], std::string("open: ") + (expected.ok ? "" : "error ") + expected.text);
    EXPECT_EQ(page_draws(service), c.draws);
    if (c.draws == 0) continue;
    // Drawn in the shape set: the image that shape asks for is already there.
    const std::string drawn = after_queued_pages(service, [&](pdf_engine::render::DocumentCache& cache) {
      return cache.page_file(path, 0, 0.5, pdf_engine::render::ImageFormat::Bmp, {.hide_own_stamps = false});
    });
    EXPECT_EQ(drawn.substr(0, 2), "BM");
    EXPECT_EQ(page_draws(service), 1);
  }
}

// A page request that was already waiting when the open finished (a script asking for a page
// while the document opens, or the page view) is served, never superseded by the drawing of
// page 1 ahead; with a page view request waiting, nothing is drawn ahead.
TEST(RenderService, APageRequestWaitingDuringTheOpenIsServedNotSuperseded) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  const std::string path = (dir / "a.pdf").string();
  commands::Context plain;
  const auto* open = commands::find_command("open_pdf_direct");
  const auto* get_page = commands::find_command("get_page");
  const std::string open_args = R"({"path":")" + path + R"("})";
  const std::string page_args = R"({"path":")" + path + R"(","pageIndex":1,"scale":0.5})";
  struct Case {
    RenderLane lane;
    int draws;  // the request's page, and page 1 ahead when the waiting request is a script's
  };
  for (const Case c : {Case{RenderLane::Page, 2}, Case{RenderLane::PageView, 1}}) {
    SCOPED_TRACE(c.lane == RenderLane::Page ? "get_page" : "page view");
    RenderService service(plain);
    Deliveries out;
    std::promise<void> start;
    auto started = start.get_future().share();
    service.submit(RenderLane::Document, [started](commands::Context&) {
      started.wait();
      return Reply{true, {}};
    }, [](Reply) {});
    service.submit_open(path, [open, open_args](commands::Context& ctx) { return commands::dispatch(*open, ctx, open_args); },
                        out.to("open"));
    service.submit(c.lane, [get_page, page_args](commands::Context& ctx) {
      return commands::dispatch(*get_page, ctx, page_args);
    }, out.to("page"));
    start.set_value();
    EXPECT_THAT(out.wait_for(2),
                ::testing::ElementsAre("open: " + commands::dispatch(*open, plain, open_args).text,
                                       "page: " + commands::dispatch(*get_page, plain, page_args).text));
    EXPECT_EQ(page_draws(service), c.draws);
  }
}

// In the page lane the newest request of its kind wins: the page view's requests (by address)
// supersede its older ones only, get_page commands (a script's) theirs; each kind keeps the
// other's waiting requests, served in the order they came.
TEST(RenderService, TheNewestPageRequestOfEachKindWins) {
  const commands::Context context;
  RenderService service(context);
  Deliveries out;
  HeldThread held(service, out);
  service.submit(RenderLane::PageView, answer("v1"), out.to("v1"));
  service.submit(RenderLane::Page, answer("c1"), out.to("c1"));
  service.submit(RenderLane::PageView, answer("v2"), out.to("v2"));
  service.submit(RenderLane::Page, answer("c2"), out.to("c2"));
  held.release();
  const std::string superseded = std::string("error ") + commands::kSupersededText;
  EXPECT_THAT(out.wait_for(5), ::testing::ElementsAre("v1: " + superseded, "c1: " + superseded, "d1: first",
                                                      "v2: v2", "c2: c2"));
}

// The render service: lanes served in order, the newest page request wins, results reach the
// caller, and an idle service hands the library to anyone else who waits for it.
#include "commands/render_service.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/pages.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/pdfium.h"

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

}  // namespace

TEST(RenderService, LanesInOrderAndTheNewestPageRequestWins) {
  const commands::Context context;
  RenderService service(context);
  Deliveries out;
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  // The first job holds the thread until every other request is queued.
  service.submit(RenderLane::Document, [opened](commands::Context&) {
    opened.wait();
    return Reply{true, "first"};
  }, out.to("d1"));
  service.submit(RenderLane::Thumbnail, answer("t1"), out.to("t1"));
  service.submit(RenderLane::Page, answer("p1"), out.to("p1"));
  service.submit(RenderLane::Page, answer("p2"), out.to("p2"));
  service.submit(RenderLane::Document, answer("d2"), out.to("d2"));
  service.submit(RenderLane::Page, answer("p3"), out.to("p3"));
  gate.set_value();
  const std::string superseded = std::string("error ") + commands::kSupersededText;
  EXPECT_THAT(out.wait_for(6),
              ::testing::ElementsAre("p1: " + superseded, "p2: " + superseded, "d1: first",
                                     "d2: d2", "p3: p3", "t1: t1"));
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

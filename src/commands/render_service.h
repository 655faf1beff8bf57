// The render service: one thread that does all page work of the window (opening documents,
// page images, thumbnails) over a DocumentCache that keeps the open document loaded between
// requests. PDFium is not thread-safe, so one thread is all it gets; the main thread only posts
// requests and delivers the replies.
//
// Requests wait in three lanes, served in this order: documents (open_pdf, open_pdf_direct),
// the page (get_page, and the window's page view asking by address), thumbnails
// (get_thumbnail). In the page lane the newest request of its kind wins: a page request still
// waiting when a newer one of the same kind comes is answered with kSupersededText at once.
// The kinds are the page view's requests and get_page commands (a script's), so a script's
// page is never dropped because the window showed another one, nor the reverse.
// A thumbnail request may carry a ticket by which its sender withdraws it while it waits (a
// rail entry scrolled away, another document opened): it is then answered with
// kWithdrawnText at once and never drawn.
//
// An open of the window's document (submit_open) also starts drawing its first page, in the
// page lane, before its reply is delivered: the page's own request for that image then finds it
// drawn or being drawn (the same image cache key) and costs no second render. The page says
// which image it asks first (set_first_page); a request of another shape simply draws its own.
//
// While idle, the service gives up the library (and the process-wide rendering lock) as soon
// as another caller waits for it, so code that loads PDFium itself never waits for long.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_set>

#include "commands/table.h"
#include "pdf_engine/render/document_cache.h"

namespace commands {

// PageView: a page image the window's page view asks for by address (page lane, its own kind).
enum class RenderLane { Document, Page, PageView, Thumbnail };

// The lane of a command of the table that runs on the render service.
RenderLane render_lane(std::string_view command_name);

inline constexpr const char* kSupersededText =
    "Failed to render page: a newer page was asked for before this one was drawn";
inline constexpr const char* kWithdrawnText = "The thumbnail was withdrawn before it was drawn";

// What became of the thumbnail requests a service was given so far.
struct ThumbnailCounts {
  uint64_t drawn = 0;                  // thumbnail requests run
  uint64_t withdrawn_waiting = 0;      // withdrawn while waiting: answered at once, never drawn
  uint64_t withdrawn_while_drawn = 0;  // withdrawn while being drawn: drawn all the same
  bool operator==(const ThumbnailCounts&) const = default;
};

// The page image the window's page asks first for a document it opens: page 1 at `scale`
// (its default zoom times its device scale), in `format`, without or with our own stamps.
struct FirstPage {
  double scale = 1;
  pdf_engine::render::ImageFormat format = pdf_engine::render::ImageFormat::Png;
  bool hide_own_stamps = true;
};

class RenderService {
 public:
  // Runs on the render thread with a copy of the caller's context (taken when the request
  // starts) whose `pages` is the service's cache.
  using Work = std::function<Reply(Context&)>;
  // Called once on the render thread with the reply; hands it to the caller's thread.
  using Deliver = std::function<void(Reply)>;

  // `context` must outlive the service.
  explicit RenderService(const Context& context,
                         pdf_engine::render::DocumentCache::LibraryLoader load_library = {});
  // Stops the thread after its current request; requests still waiting are dropped
  // undelivered (destroyed on the calling thread).
  ~RenderService();
  RenderService(const RenderService&) = delete;
  RenderService& operator=(const RenderService&) = delete;

  // `ticket` (thumbnail lane only; 0: none) is a number the sender chose, different for each
  // of its requests, by which it may withdraw the request.
  void submit(RenderLane lane, Work work, Deliver deliver, uint64_t ticket = 0);

  // Withdraws thumbnail requests by ticket: one still waiting is answered with kWithdrawnText
  // (on the calling thread) and never drawn; one being drawn finishes. A ticket whose request
  // has not come yet is remembered (the most recent kRememberedTickets of them), and that
  // request is answered the same way when it comes.
  void withdraw(std::span<const uint64_t> tickets);
  static constexpr size_t kRememberedTickets = 1024;

  ThumbnailCounts thumbnail_counts();

  // As submit in the document lane, for work that opens the document at `path`: when it
  // succeeds and no page view request is waiting, page 1 of `path` in the first-page shape is
  // queued in the page lane as a page view request (one coming later supersedes it as any
  // newer one does) before the reply is delivered. Its drawing goes to the
  // image cache; a document without pages, or a failure, leaves nothing behind.
  void submit_open(std::string path, Work work, Deliver deliver);
  // Any thread; used by the opens that follow.
  void set_first_page(FirstPage first);

  // Runs `work` on the render thread, in the document lane, and waits for its result (for
  // pool threads; never call it on the render thread itself). Exceptions are passed on.
  template <typename F>
  auto call(F work) -> decltype(work(std::declval<pdf_engine::render::DocumentCache&>()));

 private:
  struct Job {
    Work work;
    Deliver deliver;
    uint64_t ticket = 0;
    bool thumbnail = false;
    bool view = false;  // page lane: the page view's request (else a get_page command)
  };
  static void* thread_main(void* self);
  void serve();
  bool next_job(std::unique_lock<std::mutex>& lock, Job& job);
  void submit_internal(RenderLane lane, Job job);

  pdf_engine::render::DocumentCache cache_;  // render thread only
  const Context& base_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> documents_, page_, thumbnails_;
  FirstPage first_page_;  // guarded by mutex_
  uint64_t drawing_ticket_ = 0;  // the thumbnail being drawn (0: none or no ticket)
  std::deque<uint64_t> withdrawn_order_;         // tickets withdrawn before they came,
  std::unordered_set<uint64_t> withdrawn_early_;  // oldest first
  ThumbnailCounts counts_;
  bool stopping_ = false;
  pthread_t thread_{};
};

template <typename F>
auto RenderService::call(F work) -> decltype(work(std::declval<pdf_engine::render::DocumentCache&>())) {
  using Result = decltype(work(std::declval<pdf_engine::render::DocumentCache&>()));
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  submit(
      RenderLane::Document,
      [work = std::move(work), promise](Context& context) mutable -> Reply {
        try {
          promise->set_value(work(*context.pages));
        } catch (...) {
          promise->set_exception(std::current_exception());
        }
        return {true, {}};
      },
      [](Reply) {});
  return future.get();
}

}  // namespace commands

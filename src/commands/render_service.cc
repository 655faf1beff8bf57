/*
 * Takes jobs from three queues guarded by mutex_, runs them one at a time on its own thread and
 * hands each reply to the job's deliver. submit fills the queues and answers the page requests it
 * displaces, withdraw takes waiting thumbnails back out, and submit_open wraps the opening work so
 * that a first-page drawing is queued after it. Work and deliver callbacks run with mutex_
 * released, so they may call back into the service; keep that when changing any of these paths.
 */
#include "commands/render_service.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "commands/pages.h"
#include "pdf_engine/pdfium/pdfium.h"

namespace commands {
namespace {

// PDFium runs deep recursions inside its sandbox (call depth capped to fit 8 MiB); give the
// thread room beyond that whatever the process's default.
constexpr size_t kStackBytes = 16u << 20;
// How often an idle service holding the library looks whether someone else waits for it.
constexpr auto kIdleCheck = std::chrono::milliseconds(20);

}  // namespace

// A name not listed here goes to the document lane, which is served first. No command name gives
// PageView; callers pass that lane themselves.
RenderLane render_lane(std::string_view command_name) {
  if (command_name == "get_page") return RenderLane::Page;
  if (command_name == "get_thumbnail") return RenderLane::Thumbnail;
  return RenderLane::Document;
}

RenderService::RenderService(const Context& context,
                             pdf_engine::render::DocumentCache::LibraryLoader load_library)
    : cache_(load_library ? std::move(load_library)
                          : pdf_engine::render::DocumentCache::LibraryLoader(
                                [] { return pdf_engine::pdfium::create_pdfium(); })),
      base_(context) {
  // The thread starts in the body, once every member is initialised, because serve uses them at
  // once. When starting fails the constructor throws, so the destructor never tries to join a
  // thread that does not exist.
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) throw std::runtime_error("the render thread could not start");
  pthread_attr_setstacksize(&attr, kStackBytes);
  const int started = pthread_create(&thread_, &attr, &RenderService::thread_main, this);
  pthread_attr_destroy(&attr);
  if (started != 0) throw std::runtime_error("the render thread could not start");
}

RenderService::~RenderService() {
  // Declared outside the locked block, so the waiting jobs and whatever their callbacks captured
  // are destroyed after the join and without the lock.
  std::deque<Job> dropped[3];
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped[0].swap(documents_);
    dropped[1].swap(page_);
    dropped[2].swap(thumbnails_);
  }
  wake_.notify_all();
  // The thread uses the members until it ends, so they must not be destroyed before this returns.
  pthread_join(thread_, nullptr);
}

void* RenderService::thread_main(void* self) {
  static_cast<RenderService*>(self)->serve();
  return nullptr;
}

void RenderService::submit(RenderLane lane, Work work, Deliver deliver, uint64_t ticket) {
  const bool thumbnail = lane == RenderLane::Thumbnail;
  submit_internal(lane, Job{std::move(work), std::move(deliver), thumbnail ? ticket : 0, thumbnail,
                            lane == RenderLane::PageView});
}

void RenderService::submit_internal(RenderLane lane, Job job) {
  std::deque<Job> answered_now;  // superseded pages, or a thumbnail withdrawn before it came
  {
    std::lock_guard lock(mutex_);
    // erase both tests for an early withdrawal and uses it up. Requests without a ticket skip the
    // lookup.
    if (job.ticket != 0 && withdrawn_early_.erase(job.ticket) > 0) {
      ++counts_.withdrawn_waiting;
      answered_now.push_back(std::move(job));
    } else {
      switch (lane) {
        case RenderLane::Document: documents_.push_back(std::move(job)); break;
        case RenderLane::Page:
        case RenderLane::PageView: {
          // The newest of its kind wins; the other kind's requests keep their places.
          std::deque<Job> kept;
          // With a view request A and a command B waiting, a new view request C moves A to
          // answered_now and leaves B, C in the lane.
          for (Job& waiting : page_) (waiting.view == job.view ? answered_now : kept).push_back(std::move(waiting));
          page_.swap(kept);
          page_.push_back(std::move(job));
          break;
        }
        case RenderLane::Thumbnail: thumbnails_.push_back(std::move(job)); break;
      }
    }
  }
  wake_.notify_one();
  // These replies are delivered on the thread that called submit, after the lock is released.
  for (Job& old : answered_now) {
    old.deliver(Reply{false, old.thumbnail ? kWithdrawnText : kSupersededText});
  }
}

void RenderService::withdraw(std::span<const uint64_t> tickets) {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    for (const uint64_t ticket : tickets) {
      if (ticket == 0) continue;
      const auto waiting = std::find_if(thumbnails_.begin(), thumbnails_.end(),
                                        [ticket](const Job& j) { return j.ticket == ticket; });
      if (waiting != thumbnails_.end()) {
        dropped.push_back(std::move(*waiting));
        thumbnails_.erase(waiting);
        ++counts_.withdrawn_waiting;
      } else if (ticket == drawing_ticket_) {
        ++counts_.withdrawn_while_drawn;
      } else if (withdrawn_early_.insert(ticket).second) {
        // Not come yet, or already answered: remembered, the oldest forgotten first.
        withdrawn_order_.push_back(ticket);
        if (withdrawn_order_.size() > kRememberedTickets) {
          withdrawn_early_.erase(withdrawn_order_.front());
          withdrawn_order_.pop_front();
        }
      }
    }
  }
  for (Job& job : dropped) job.deliver(Reply{false, kWithdrawnText});
}

ThumbnailCounts RenderService::thumbnail_counts() {
  std::lock_guard lock(mutex_);
  return counts_;
}

void RenderService::set_first_page(FirstPage first) {
  std::lock_guard lock(mutex_);
  first_page_ = first;
}

void RenderService::submit_open(std::string path, Work work, Deliver deliver) {
  submit(
      RenderLane::Document,
      [this, path = std::move(path), work = std::move(work)](Context& context) {
        Reply reply = work(context);
        if (!reply.ok) return reply;
        FirstPage first;
        {
          // Read after the open has succeeded, so a shape set while the document was loading still
          // counts.
          std::lock_guard lock(mutex_);
          first = first_page_;
        }
        // Drawn into the image cache only: the page's request for it is answered from there.
        Job ahead{[path, first](Context& c) -> Reply {
                    try {
                      // The returned image is discarded; the call is made for what it leaves in
                      // the cache.
                      pages::page_file(*c.pages, path, 0, first.scale, first.format,
                                       {.hide_own_stamps = first.hide_own_stamps});
                    } catch (const std::exception&) {
                      // no pages, or the page's own request will say what failed
                    }
                    return {true, {}};
                  },
                  [](Reply) {}, 0, false, /*view=*/true};
        {
          // A page view request already waiting was asked for: it is never superseded by a
          // guess (it is served instead).
          std::lock_guard lock(mutex_);
          if (std::none_of(page_.begin(), page_.end(), [](const Job& j) { return j.view; })) {
            // Pushed directly, without a wake-up: this code runs on the render thread, which looks
            // through the lanes again before it waits.
            page_.push_back(std::move(ahead));
          }
        }
        return reply;
      },
      std::move(deliver));
}

// Entered and left with the lock held; false means the service is stopping. The search starts
// again at the document lane for each job, so a document that arrives among ten waiting thumbnails
// is served next.
bool RenderService::next_job(std::unique_lock<std::mutex>& lock, Job& job) {
  for (;;) {
    if (stopping_) return false;
    for (auto* lane : {&documents_, &page_, &thumbnails_}) {
      if (!lane->empty()) {
        job = std::move(lane->front());
        lane->pop_front();
        if (job.thumbnail) {
          ++counts_.drawn;
          drawing_ticket_ = job.ticket;
        }
        return true;
      }
    }
    // Without the library there is nothing to give up, so the thread sleeps until it is notified.
    // With it, the thread wakes every 20 ms to look for another caller.
    if (!cache_.holds_library()) {
      wake_.wait(lock);
      continue;
    }
    wake_.wait_for(lock, kIdleCheck);
    if (pdf_engine::pdfium::rendering_lock_wanted()) {
      // Released without the lock so that submit is not held up meanwhile. Jobs that arrive during
      // the release are found on the next pass of the loop.
      lock.unlock();
      cache_.release();
      lock.lock();
    }
  }
}

void RenderService::serve() {
  std::unique_lock lock(mutex_);
  Job job;
  while (next_job(lock, job)) {
    lock.unlock();
    // Checked between jobs as well, since a queue that stays full would never reach the idle
    // check.
    if (pdf_engine::pdfium::rendering_lock_wanted()) cache_.release();
    Context context = base_;
    context.pages = &cache_;
    Reply reply = job.work(context);
    // deliver is moved out first because clearing the job destroys its callbacks. Clearing it
    // before delivery frees what the work captured before the caller learns the result.
    Deliver deliver = std::move(job.deliver);
    job = Job{};
    deliver(std::move(reply));
    lock.lock();
    // Reset under the lock. Until then a withdrawal of this ticket counts as made while drawing.
    drawing_ticket_ = 0;
  }
  lock.unlock();
  // The library is given up on this thread, before the destructor's join can return.
  cache_.release();
}

}  // namespace commands

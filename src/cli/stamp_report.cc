/*
 * Turns results that arrive in finishing order into output in input order. add parks each result
 * in the slot of its index and passes print the unbroken run at the front; print also sets the
 * counts and the flag that exit_status reads. add takes no lock, so its calls must not overlap.
 */
#include "cli/stamp_report.h"

#include <nlohmann/json.hpp>

#include "util/utf8.h"

namespace cli {

std::string stamp_record_json(const commands::batch::FileResult& r) {
  nlohmann::ordered_json j;
  j["input"] = util::path_text(r.source);
  j["output"] = util::path_text(r.output);
  j["status"] = r.ok ? "ok" : "failed";
  j["error"] = r.ok ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.error);
  j["notices"] = nlohmann::ordered_json::array();
  for (const auto& n : r.notices) j["notices"].push_back(n.text);
  // Bytes that are not valid UTF-8 become U+FFFD in the record; the default handler would throw
  // instead.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

StampReport::StampReport(std::ostream& out, ProgressLine& progress, bool json, std::size_t total)
    : out_(out), progress_(progress), json_(json), total_(total), waiting_(total) {}

void StampReport::add(commands::batch::FileResult result) {
  progress_.advance();
  if (result.index >= waiting_.size()) return;
  waiting_[result.index] = std::move(result);
  // With three files finishing as 2, 0, 1: file 2 waits, 0 prints at once, then 1 releases both 1
  // and 2.
  while (next_ < waiting_.size() && waiting_[next_]) {
    print(*waiting_[next_]);
    waiting_[next_].reset();  // only the files still waiting for an earlier one are held
    ++next_;
  }
}

void StampReport::print(const commands::batch::FileResult& r) {
  if (r.ok) {
    ++written_;
  } else {
    ++failed_;
  }
  if (json_) {
    out_ << stamp_record_json(r) << "\n" << std::flush;
  } else if (r.ok) {
    out_ << util::path_text(r.output) << "\n" << std::flush;
  }
  if (!r.ok) {
    progress_.print(total_ > 1 ? util::path_text(r.source) + ": " + r.error : r.error);
  }
  for (const auto& n : r.notices) {
    if (n.kind == pdf_engine::Notice::Kind::StampSkipped) skipped_ = true;
    progress_.print(util::path_text(r.output) + ": " + n.text);
  }
}

}  // namespace cli

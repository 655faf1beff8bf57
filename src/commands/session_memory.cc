#include "commands/session_memory.h"

#include "commands/error.h"
#include "pdf_engine/model/json_value.h"

namespace commands::session {

namespace model = pdf_engine::model;

void Memory::remember(Session session) {
  if (session.document_path.empty()) {
    std::lock_guard lock(mutex_);
    kept_.reset();
    return;
  }
  if (session.state.size() > kMaxStateBytes) {
    throw CommandError("The working session is too large to keep (" +
                       std::to_string(session.state.size() >> 20) + " MiB; at most " +
                       std::to_string(kMaxStateBytes >> 20) + " MiB)");
  }
  // Only its shape is checked (the page reads it back with its own checks): the command runs on
  // the main thread, which must not spend time parsing megabytes of stamp images.
  const auto first = session.state.find_first_not_of(" \t\r\n");
  const auto last = session.state.find_last_not_of(" \t\r\n");
  if (first == std::string::npos || session.state[first] != '{' || session.state[last] != '}') {
    throw CommandError("The working session's state is not a JSON object");
  }
  std::lock_guard lock(mutex_);
  kept_ = std::move(session);
}

std::optional<Session> Memory::recall() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

Memory& memory() {
  static Memory m;
  return m;
}

std::string session_json(const std::optional<Session>& session) {
  if (!session) return "null";
  model::Json out = model::Json::object();
  out["document_path"] = session->document_path;
  out["state"] = session->state;
  return model::dump(out, model::Layout::Compact);
}

}  // namespace commands::session

// The page's working session held in the core's memory: which document is open and the page's
// own record of its placed stamps. A page that had to be reloaded (it stopped answering) recalls
// it at start and comes back to the same document with the same stamps. Never written to disk:
// a new start of the program begins without one. Callable from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace commands::session {

// The largest state kept (placed stamps carry their images as data URLs).
inline constexpr std::size_t kMaxStateBytes = 32u << 20;

struct Session {
  std::string document_path;
  // The page's own record (JSON text of an object), handed back unchanged.
  std::string state;
  bool operator==(const Session&) const = default;
};

class Memory {
 public:
  // Keeps `session` in place of the one kept. An empty document path forgets it (no document
  // is open). Throws CommandError, keeping what was kept, when the state does not have the
  // shape of a JSON object ("{" … "}") or is larger than kMaxStateBytes.
  void remember(Session session);
  std::optional<Session> recall() const;

 private:
  mutable std::mutex mutex_;
  std::optional<Session> kept_;
};

// The process's one memory.
Memory& memory();

// {"document_path":…,"state":…} as compact JSON text, or null.
std::string session_json(const std::optional<Session>& session);

}  // namespace commands::session

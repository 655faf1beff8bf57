// The page's working session kept in memory: what is remembered comes back unchanged, an empty
// document path forgets it, and a state that is no object or too large is refused without
// losing what was kept.
#include "commands/session_memory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "commands/error.h"

namespace commands::session {
namespace {

TEST(SessionMemory, StartsEmptyAndGivesBackTheLastSessionUnchanged) {
  Memory m;
  EXPECT_EQ(m.recall(), std::nullopt);
  m.remember({"/a/first.pdf", R"({"placed":[]})"});
  // The blanks around the state and the accented path show that the text is stored as it came, not
  // parsed and written out again.
  const Session second{"/b/zweite Datei é.pdf", " {\"placed\":[{\"id\":\"x\",\"x\":12.5}]} "};
  m.remember(second);
  EXPECT_EQ(m.recall(), second);
  EXPECT_EQ(m.recall(), second);  // recalling does not take it away: a page may reload again
}

TEST(SessionMemory, AnEmptyDocumentPathForgetsTheSession) {
  Memory m;
  m.remember({"/a.pdf", "{}"});
  // The state here is a valid object with content, so it is the empty path alone that clears the
  // memory.
  m.remember({"", R"({"placed":[{"id":"x"}]})"});
  EXPECT_EQ(m.recall(), std::nullopt);
}

TEST(SessionMemory, AStateThatIsNoObjectOrTooLargeIsRefusedAndTheKeptOneStays) {
  struct Case {
    std::string state;
    const char* error;
  };
  // The last case wraps kMaxStateBytes letters in 10 more bytes of JSON, so it is just over the
  // limit. The excess disappears when rounded to MiB, which is why the message names 32 MiB twice.
  const Case cases[] = {
      {"", "The working session's state is not a JSON object"},
      {"   ", "The working session's state is not a JSON object"},
      {"[1,2]", "The working session's state is not a JSON object"},
      {"null", "The working session's state is not a JSON object"},
      {"{\"a\":1", "The working session's state is not a JSON object"},
      {"{\"big\":\"" + std::string(kMaxStateBytes, 'a') + "\"}",
       "The working session is too large to keep (32 MiB; at most 32 MiB)"},
  };
  const Session kept{"/kept.pdf", R"({"placed":[]})"};
  for (const Case& c : cases) {
    Memory m;
    m.remember(kept);
    try {
      // Path and state both differ from the kept session, so a refusal that had already stored one
      // of them would show in recall() below.
      m.remember({"/other.pdf", c.state});
      ADD_FAILURE() << "accepted: " << c.state.substr(0, 40);
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.state.substr(0, 40);
    }
    EXPECT_EQ(m.recall(), kept) << c.state.substr(0, 40);
  }
}

TEST(SessionMemory, TheJsonFormNamesPathAndStateOrIsNull) {
  EXPECT_EQ(session_json(std::nullopt), "null");
  // The state travels as a JSON string inside the reply, not as a nested object, so its quotes are
  // escaped and the receiver has to parse it a second time.
  EXPECT_EQ(session_json(Session{"/a \"b\".pdf", R"({"x":1})"}),
            R"({"document_path":"/a \"b\".pdf","state":"{\"x\":1}"})");
}

// Which thread writes last is not fixed, so the test checks only that path and state come from the
// same remember() call.
TEST(SessionMemory, RememberingFromSeveralThreadsKeepsOneWholeSession) {
  Memory m;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&m, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(t) + "-" + std::to_string(i);
        m.remember({"/" + n + ".pdf", "{\"n\":\"" + n + "\"}"});
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto s = m.recall();
  ASSERT_TRUE(s);
  // Removes the leading slash and the four characters of ".pdf", 5 in all: "/3-199.pdf" gives
  // "3-199". The state must carry the same number, or halves of two sessions were mixed.
  const std::string n = s->document_path.substr(1, s->document_path.size() - 5);
  EXPECT_EQ(s->state, "{\"n\":\"" + n + "\"}");
}

}  // namespace
}  // namespace commands::session

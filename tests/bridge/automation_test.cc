// When the automation bridge listens: only when asked for, by the option, the environment, the
// test port or the remembered setting.
#include "bridge/automation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace bridge {
namespace {

// Rows with several askers pin the precedence: option, then environment, then test port, then
// setting.
TEST(Automation, OffUnlessAskedForAndTheFirstAskerNamed) {
  using S = AutomationSource;
  struct Case {
    std::vector<std::string> args;
    // Null stands for an unset variable, which the table keeps apart from an empty one.
    const char* env;
    const char* test_port;
    bool setting;
    S source;
    uint16_t port;
  };
  // The port is checked separately from the source: 40123 applies even when the option wins or
  // nothing asks. Unusable test ports fall back to 9876 and do not count as asking: 70000 exceeds
  // the 16-bit range and "12ab" has trailing text. The option must match exactly, so
  // "--automation=1" is ignored, and among the environment values tried just "1" turns the bridge
  // on.
  const Case cases[] = {
      {{}, nullptr, nullptr, false, S::None, 9876},
      {{"a.pdf"}, nullptr, nullptr, false, S::None, 9876},
      {{"--automation"}, nullptr, nullptr, false, S::Option, 9876},
      {{"a.pdf", "--automation"}, nullptr, nullptr, false, S::Option, 9876},
      {{"--automation=1"}, nullptr, nullptr, false, S::None, 9876},
      {{}, "1", nullptr, false, S::Environment, 9876},
      {{}, "0", nullptr, false, S::None, 9876},
      {{}, "true", nullptr, false, S::None, 9876},
      {{}, "", nullptr, false, S::None, 9876},
      {{}, nullptr, "40123", false, S::TestPort, 40123},
      {{}, nullptr, "", false, S::None, 9876},
      {{}, nullptr, "0", false, S::None, 9876},
      {{}, nullptr, "70000", false, S::None, 9876},
      {{}, nullptr, "12ab", false, S::None, 9876},
      {{}, nullptr, nullptr, true, S::Setting, 9876},
      {{"--automation"}, "1", "40123", true, S::Option, 40123},
      {{}, "1", nullptr, true, S::Environment, 9876},
      // "0" keeps the test port from asking; the option and the setting still do.
      {{}, "0", "40123", false, S::None, 40123},
      {{}, "0", "40123", true, S::Setting, 40123},
      {{"--automation"}, "0", "40123", false, S::Option, 40123},
  };
  for (const Case& c : cases) {
    const AutomationRequest r = automation_request(c.args, c.env, c.test_port, c.setting);
    // Labels a failing row by its inputs, since the loop shares the same assertions across rows.
    const std::string what = (c.args.empty() ? "" : c.args.back()) + "|" +
                             (c.env ? c.env : "-") + "|" + (c.test_port ? c.test_port : "-") +
                             "|" + (c.setting ? "setting" : "");
    EXPECT_EQ(r.source, c.source) << what;
    EXPECT_EQ(r.port, c.port) << what;
    EXPECT_EQ(r.on(), c.source != S::None) << what;
    // A remembered setting turns the bridge on without making it required; the explicit askers do
    // both.
    EXPECT_EQ(r.required(), c.source != S::None && c.source != S::Setting) << what;
  }
}

// Comparing whole texts fixes key order and spacing too. Without a port the key stays, with null
// as its value.
TEST(Automation, StatusIsCompactJsonWithEveryKey) {
  EXPECT_EQ(automation_status_json(true, 9876, false, true),
            R"({"listening":true,"port":9876,"remembered":false,"required":true})");
  EXPECT_EQ(automation_status_json(false, std::nullopt, true, false),
            R"({"listening":false,"port":null,"remembered":true,"required":false})");
}

}  // namespace
}  // namespace bridge

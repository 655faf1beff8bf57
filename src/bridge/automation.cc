/*
 * Decides whether the bridge is asked for, by whom and on which port, and formats its status as
 * JSON. automation_request() works only on its arguments, and automation_request_from_process()
 * feeds it the real command line and environment. The first match wins, in the order option,
 * environment, test port, setting.
 */
#include "bridge/automation.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

namespace bridge {
namespace {

std::optional<uint16_t> port_of(const char* text) {
  if (!text || !*text) return std::nullopt;
  const std::string_view s(text);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be a number: "98x" stops early, and 0 and 70000 are out of range.
  if (ec != std::errc() || end != s.data() + s.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

AutomationRequest automation_request(std::span<const std::string> args, const char* automation_env,
                                     const char* test_port_env, bool setting) {
  AutomationRequest r;
  const auto test_port = port_of(test_port_env);
  // The port is taken before a source is chosen, so it applies whoever asks. With
  // VELLUMARK_AUTOMATION "0", test port 5000 and the setting on, the result is Setting on port
  // 5000: "0" only silences the test port.
  if (test_port) r.port = *test_port;
  for (const auto& a : args) {
    if (a == kAutomationOption) {
      r.source = AutomationSource::Option;
      return r;
    }
  }
  const std::string_view env = automation_env ? automation_env : "";
  if (env == "1") {
    r.source = AutomationSource::Environment;
  } else if (test_port && env != "0") {
    r.source = AutomationSource::TestPort;
  } else if (setting) {
    r.source = AutomationSource::Setting;
  }
  return r;
}

AutomationRequest automation_request_from_process(int argc, char** argv, bool setting) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return automation_request(args, std::getenv(kAutomationEnv), std::getenv(kTestPortEnv), setting);
}

std::string automation_status_json(bool listening, std::optional<uint16_t> port, bool remembered,
                                   bool required) {
  nlohmann::ordered_json j;
  j["listening"] = listening;
  j["port"] = port ? nlohmann::ordered_json(*port) : nlohmann::ordered_json(nullptr);
  j["remembered"] = remembered;
  j["required"] = required;
  return j.dump();
}

}  // namespace bridge

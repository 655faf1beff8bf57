// Whether the automation bridge listens. It is off unless asked for: by the window's option
// `--automation`, by VELLUMARK_AUTOMATION=1 in the environment, by the remembered setting
// "automation", or by VELLUMARK_TEST_BRIDGE_PORT (tests move the port with it, and it implies
// the bridge unless VELLUMARK_AUTOMATION is "0", so tests can start an app that is off).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bridge {

inline constexpr std::string_view kAutomationOption = "--automation";
inline constexpr const char* kAutomationEnv = "VELLUMARK_AUTOMATION";
inline constexpr const char* kTestPortEnv = "VELLUMARK_TEST_BRIDGE_PORT";
inline constexpr uint16_t kDefaultPort = 9876;

enum class AutomationSource { None, Option, Environment, TestPort, Setting };

struct AutomationRequest {
  AutomationSource source = AutomationSource::None;  // the first that asks, in enum order
  uint16_t port = kDefaultPort;
  bool on() const { return source != AutomationSource::None; }
  // Asked for by the start (option or environment), so the setting cannot turn it off.
  bool required() const { return on() && source != AutomationSource::Setting; }
};

// `args`: the window's arguments (without the program name). `automation_env` and
// `test_port_env`: the variables' values, null when unset. VELLUMARK_AUTOMATION counts when it
// is exactly "1"; the test port when it is a number from 1 to 65535 (anything else is ignored),
// and it asks for the bridge unless VELLUMARK_AUTOMATION is exactly "0".
AutomationRequest automation_request(std::span<const std::string> args, const char* automation_env,
                                     const char* test_port_env, bool setting);

// The request of this process: its arguments, its environment and `setting`.
AutomationRequest automation_request_from_process(int argc, char** argv, bool setting);

// {"listening":B,"port":N|null,"remembered":B,"required":B} (compact JSON text): what the page
// shows and the settings offer.
std::string automation_status_json(bool listening, std::optional<uint16_t> port, bool remembered,
                                   bool required);

}  // namespace bridge

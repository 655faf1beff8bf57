// The automation bridge's switch in the window: listens when the start asked for it (option,
// environment, test port) or the remembered setting says so, and follows the setting when the
// user changes it. Tells the page whenever the state changes (event "automation-changed",
// payload: the status of bridge::automation_status_json). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bridge/automation.h"
#include "bridge/server.h"

namespace shell {

class AutomationSwitch {
 public:
  // `emit_status` receives the status JSON after each change. `not_answering` is called (on a
  // connection thread) when a request timed out and the page did not answer the probe either.
  AutomationSwitch(bridge::AutomationRequest request, bool remembered, bridge::Evaluate evaluate,
                   std::function<void(std::string status)> emit_status,
                   std::function<void()> not_answering = {});
  ~AutomationSwitch();
  AutomationSwitch(const AutomationSwitch&) = delete;
  AutomationSwitch& operator=(const AutomationSwitch&) = delete;

  // Starts the listener when asked for. Returns false only when its thread could not start.
  bool start_if_asked();
  std::string status() const;
  // Remembers the setting (throws CommandError when it cannot be stored), then listens or
  // stops accordingly; a bridge the start asked for stays on. Returns the new status.
  std::string set_remembered(bool enabled);

 private:
  bool listen();  // false: the listener thread could not start
  void stop();

  bridge::AutomationRequest request_;
  bool remembered_;
  bridge::Evaluate evaluate_;
  std::function<void(std::string)> emit_status_;
  std::function<void()> not_answering_;
  std::unique_ptr<bridge::Server> server_;
};

}  // namespace shell

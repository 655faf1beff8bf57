/*
 * Turns the automation bridge's server on and off and reports its state. The start request and the
 * remembered setting each suffice to start it; afterwards set_remembered stores the setting,
 * adjusts the listener and sends out the new status. server_ is the shared state: it is non-null
 * only once a server has reported that it is listening.
 */
#include "shell/automation.h"

#include <cstdio>

#include "commands/settings.h"

namespace shell {

AutomationSwitch::AutomationSwitch(bridge::AutomationRequest request, bool remembered,
                                   bridge::Evaluate evaluate,
                                   std::function<void(std::string status)> emit_status,
                                   std::function<void()> not_answering)
    : request_(request),
      remembered_(remembered),
      evaluate_(std::move(evaluate)),
      emit_status_(std::move(emit_status)),
      not_answering_(std::move(not_answering)) {}

AutomationSwitch::~AutomationSwitch() = default;

bool AutomationSwitch::listen() {
  // Already listening counts as success, so enabling the setting twice keeps the same server and
  // its connections.
  if (server_) return true;
  bridge::ServerOptions options;
  options.port = request_.port;
  if (not_answering_) {
    options.probe_timeout = bridge::kProbeTimeout;
    options.page_not_answering = not_answering_;
  }
  auto server = std::make_unique<bridge::Server>(evaluate_, options);
  switch (server->start()) {
    case bridge::Server::Start::Listening:
      server_ = std::move(server);
      return true;
    case bridge::Server::Start::BindFailed:
      return true;  // logged; the app runs on without the bridge
    case bridge::Server::Start::ThreadFailed:
      return false;
  }
  return false;
}

void AutomationSwitch::stop() {
  if (!server_) return;
  server_.reset();  // cuts every connection and ends their waits
  std::fputs("[tutorial-server] Stopped listening\n", stderr);
  std::fflush(stderr);
}

bool AutomationSwitch::start_if_asked() {
  if (!request_.on() && !remembered_) return true;
  return listen();
}

std::string AutomationSwitch::status() const {
  return bridge::automation_status_json(
      server_ != nullptr, server_ ? std::optional<uint16_t>(server_->port()) : std::nullopt,
      remembered_, request_.required());
}

std::string AutomationSwitch::set_remembered(bool enabled) {
  // Stored first: if this throws, remembered_ and the listener stay as they were and no status is
  // sent.
  commands::settings::update_settings({{std::string(commands::settings::kAutomationKey), enabled}});
  remembered_ = enabled;
  if (enabled) {
    listen();
  } else if (!request_.required()) {
    stop();
  }
  std::string s = status();
  if (emit_status_) emit_status_(s);
  return s;
}

}  // namespace shell

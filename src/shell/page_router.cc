// The page's script messages: commands (inline or on the pool) and the page's own services.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/main_thread.h"
#include "shell/page_reply.h"
#include "shell/window.h"

namespace shell {
namespace {

// The document an open command of the page opens ("" for other commands).
std::string opened_path(const std::string& name, const std::string& args) {
  if (name != "open_pdf_direct" && name != "unlock_pdf") return {};
  const auto parsed = nlohmann::json::parse(args, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return {};
  const auto it = parsed.find("path");
  return it != parsed.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void Window::on_message(JSCValue* value, WebKitScriptMessageReply* raw) {
  PageReply reply(raw, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    reply.send(error_envelope("Messages must be JSON text"));
    return;
  }
  GChars text(jsc_value_to_string(value));
  const auto message = nlohmann::ordered_json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
  const auto field = [&](const char* key) -> std::string {
    if (!message.is_object()) return {};
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string op = field("op");
  if (op == "invoke") {
    invoke(field("name"), field("args"), std::move(reply));
  } else if (op == "ready") {
    reply.send(ok_envelope("null"));
    set_ready();
  } else if (op == "open_url") {
    open_url(field("url"));
    reply.send(ok_envelope("null"));
  } else if (op == "window") {
    on_window_op(field("action"), field("data"));
    reply.send(ok_envelope("null"));
  } else if (op == "http_get") {
    http_get(field("url"), std::move(reply));
  } else {
    reply.send(error_envelope("Unknown message: " + op));
  }
}

void Window::invoke(std::string name, std::string args, PageReply reply) {
  const commands::Command* command = commands::find_command(name);
  if (!command) {
    reply.send(envelope(commands::unknown_command(name)));
    return;
  }
  if (command->runs == commands::Runs::Render && render_) {
    // The render thread does the work; the reply comes back to the main thread, which owns it.
    auto owned = std::make_shared<PageReply>(std::move(reply));
    commands::RenderService::Work work = [command, args](commands::Context& context) {
      return commands::dispatch(*command, context, args);
    };
    commands::RenderService::Deliver deliver = [owned](commands::Reply result) mutable {
      post_to_main([reply = std::move(owned), text = envelope(result)] { reply->send(text); });
    };
    // Opening the page's document also starts drawing its first page.
    if (const std::string path = opened_path(name, args); !path.empty()) {
      render_->submit_open(path, std::move(work), std::move(deliver));
    } else {
      render_->submit(commands::render_lane(name), std::move(work), std::move(deliver));
    }
    return;
  }
  if (command->runs != commands::Runs::Pool) {
    reply.send(envelope(commands::dispatch(*command, context_, args)));
    return;
  }
  // Pool: the whole call moves to a worker; the reply comes back to the main thread.
  pool_.submit([command, &context = context_, args = std::move(args),
                reply = std::move(reply)]() mutable {
    std::string text = envelope(commands::dispatch(*command, context, args));
    post_to_main([reply = std::move(reply), text = std::move(text)]() mutable { reply.send(text); });
  });
}

}  // namespace shell

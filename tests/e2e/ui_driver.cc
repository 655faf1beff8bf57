#include "e2e/ui_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

namespace e2e::ui {

std::string js_string(const std::string& s) { return Json(s).dump(); }

std::string by_test_id(const std::string& id) { return "[data-testid=\"" + id + "\"]"; }

bool wait_until(const std::string& condition) {
  const Json r = shared_app().eval("for (let i = 0; i < 80; i++) { if (" + condition +
                                   ") return true; await new Promise(r => setTimeout(r, 100)); } "
                                   "return false;");
  return r == true;
}

bool wait_for(const std::string& selector, bool present) {
  return wait_until(std::string(present ? "" : "!") + "document.querySelector(" +
                    js_string(selector) + ")");
}

bool wait_for_file(const std::filesystem::path& p) {
  for (int i = 0; i < 200; i++) {
    if (std::filesystem::exists(p) && std::filesystem::file_size(p) > 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

void xdotool(const std::string& args) {
  std::string out;
  const int rc = run("DISPLAY=" + shared_display().name() + " xdotool " + args, &out);
  ASSERT_EQ(rc, 0) << "xdotool " << args << "\n" << out;
}

Offset measure_offset() {
  shared_app().eval(
      "window.__e2eLastMove = null; window.addEventListener('mousemove', e => "
      "{ window.__e2eLastMove = [e.clientX, e.clientY]; });");
  xdotool("mousemove 300 300");
  std::this_thread::sleep_for(100ms);
  xdotool("mousemove 400 350");
  for (int i = 0; i < 50; i++) {
    const Json p = shared_app().eval("return window.__e2eLastMove");
    if (p.is_array()) return {400 - p[0].get<int>(), 350 - p[1].get<int>()};
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "the page never saw the pointer";
  return {};
}

Rect query(const std::string& selector) {
  const auto reply =
      shared_app().client().request(Json{{"type", "query"}, {"selector", selector}}.dump());
  if (!reply) throw std::runtime_error("no reply to query " + selector);
  const Json r = Json::parse(*reply);
  if (r.contains("__error")) throw std::runtime_error(r.dump());
  return {r.at("x").get<double>(), r.at("y").get<double>(), r.at("width").get<double>(),
          r.at("height").get<double>()};
}

std::string screen_point(const Offset& o, double x, double y) {
  return std::to_string(static_cast<int>(std::lround(x)) + o.dx) + " " +
         std::to_string(static_cast<int>(std::lround(y)) + o.dy);
}

void click_at(const Offset& o, double x, double y, int button) {
  xdotool("mousemove " + screen_point(o, x, y) + " click " + std::to_string(button));
}

void click(const Offset& o, const std::string& selector, int button) {
  const Rect r = query(selector);
  click_at(o, r.cx(), r.cy(), button);
}

}  // namespace e2e::ui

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
  // One listener for the app's life records every pointer position the page sees, in order.
  shared_app().eval(
      "if (!window.__e2eMoves) { window.__e2eMoves = [];"
      "  window.addEventListener('mousemove', e => window.__e2eMoves.push([e.clientX, e.clientY]), true); }"
      "window.__e2eMoves.length = 0; return null");
  for (int attempt = 0; attempt < 3; attempt++) {
    // Two moves a known step apart. The page may see the first one late (a loaded machine, a
    // page still busy): reading whatever position came last then gave an offset wrong by the
    // step, and every click of the test missed. Only the pair, seen one after the other,
    // tells which position is the second move's; each attempt has a step of its own, so a
    // late pair of an earlier attempt is not taken for this one's.
    const int x = 300 + 10 * attempt, y = 300 + 10 * attempt;
    const int step_x = 100 + 7 * attempt, step_y = 50 + 3 * attempt;
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(100ms);  // two moves close together may be seen as one
    xdotool("mousemove " + std::to_string(x + step_x) + " " + std::to_string(y + step_y));
    for (int i = 0; i < 30; i++) {
      const Json seen = shared_app().eval("return window.__e2eMoves");
      for (std::size_t k = 1; seen.is_array() && k < seen.size(); k++) {
        const int px = seen[k - 1][0].get<int>(), py = seen[k - 1][1].get<int>();
        const int qx = seen[k][0].get<int>(), qy = seen[k][1].get<int>();
        if (qx - px == step_x && qy - py == step_y) return {x + step_x - qx, y + step_y - qy};
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  ADD_FAILURE() << "the page never saw the pointer's two moves";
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

// Driving the running app's page the way a user does, for the end-to-end tests that work the
// interface: scripts evaluated in the page to wait for it, and the real pointer and keyboard of
// the test display (xdotool) to act on it. Everything talks to e2e::shared_app().
#pragma once

#include <filesystem>
#include <string>

#include "e2e/harness.h"

namespace e2e::ui {

// `s` as a JavaScript string literal.
std::string js_string(const std::string& s);
// A selector for the element with this data-testid.
std::string by_test_id(const std::string& id);

// Waits in the page (about 8 seconds at most, inside the bridge's 10) until `condition`, a
// script expression, is true; false when it never was.
bool wait_until(const std::string& condition);
// The same for a selector to match (or, with `present` false, to stop matching).
bool wait_for(const std::string& selector, bool present = true);
// Waits (about 20 seconds at most) for a file to exist and not be empty.
bool wait_for_file(const std::filesystem::path& p);

// Runs xdotool on the test display; a failure fails the test.
void xdotool(const std::string& args);

// Where the page's (0, 0) is on the screen.
struct Offset {
  int dx = 0, dy = 0;
};
// Found by moving the real pointer twice, a known step apart, and reading the positions the
// page saw for those two moves (once per test).
Offset measure_offset();

// An element's box in page (client) coordinates.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double cx() const { return x + width / 2; }
  double cy() const { return y + height / 2; }
};
// The box of the first element matching `selector`; throws when there is none.
Rect query(const std::string& selector);

// The screen position, as xdotool takes it ("X Y"), of a page point rounded to whole pixels.
std::string screen_point(const Offset& o, double x, double y);
// Moves the real pointer to a page point and clicks `button` there.
void click_at(const Offset& o, double x, double y, int button = 1);
// The same at the centre of the element matching `selector`.
void click(const Offset& o, const std::string& selector, int button = 1);

}  // namespace e2e::ui

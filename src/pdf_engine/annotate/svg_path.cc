/*
 * Turns path data into PDF path operators with a one-command memory: a letter sets the command in
 * force, and numbers that follow are read under it until another letter comes. Scanner decodes the
 * whole text first and hands out code points and numbers; emit_svg_path drives it and writes each
 * completed segment through point, which flips y.
 */
#include "pdf_engine/annotate/svg_path.h"

#include <charconv>
#include <clocale>
#include <cwctype>
#include <optional>
#include <vector>

#include <locale.h>

#include "pdf_engine/annotate/content.h"
#include "pdf_engine/annotate/text_encoding.h"

namespace pdf_engine::annotate {
namespace {

// Unicode letters beyond ASCII, by the C library's UTF-8 character tables (independent of the
// process locale).
bool is_unicode_alpha(char32_t c) {
  // Created once, on the first call, and kept for the life of the process. If the C library cannot
  // provide it, letters beyond ASCII count as non-letters.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return false;
  return iswalpha_l(static_cast<wint_t>(c), utf8) != 0;
}

bool is_letter(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0x80 && c != 0xFFFD && is_unicode_alpha(c);
}

bool is_separator(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

bool is_number_char(char32_t c) { return (c >= '0' && c <= '9') || c == '.'; }

class Scanner {
 public:
  explicit Scanner(std::string_view d) {
    for (std::size_t i = 0; i < d.size();) chars_.push_back(next_code_point(d, i));
  }
  bool done() const { return pos_ >= chars_.size(); }
  // Has no bounds check: call done() first.
  char32_t peek() const { return chars_[pos_]; }
  void skip() { ++pos_; }

  std::optional<double> number() {
    while (!done() && is_separator(peek())) skip();
    std::string text;
    if (!done() && (peek() == '+' || peek() == '-')) {
      // A plus sign is dropped because from_chars does not accept one.
      if (peek() == '-') text += '-';
      skip();
    }
    while (!done() && is_number_char(peek())) {
      text += static_cast<char>(peek());
      skip();
    }
    double v = 0;
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, v, std::chars_format::fixed);
    // The whole run must be one number: "1.2.3" is collected as a single run, parsing stops after
    // 1.2, and the result is nullopt with the run already consumed.
    if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
    return v;
  }

 private:
  std::vector<char32_t> chars_;
  std::size_t pos_ = 0;
};

void point(std::string& buf, double x, double y, double h) {
  put_number(buf, x, kCoordDecimals);
  // With a box height of 100, y = 30 becomes 70.
  put_number(buf, h - y, kCoordDecimals);
}

}  // namespace

bool emit_svg_path(std::string& buf, std::string_view d, double box_height) {
  const std::size_t before = buf.size();
  Scanner s(d);
  char32_t command = ' ';
  while (!s.done()) {
    const char32_t c = s.peek();
    const bool from_letter = is_letter(c);
    if (from_letter) {
      s.skip();
      command = c;
    } else if (is_separator(c)) {
      s.skip();
      continue;
    }
    switch (command) {
      case 'M':
      case 'L':
      case 'C': {
        if (!from_letter && c != '+' && c != '-' && !is_number_char(c)) {
          s.skip();  // cannot start a number: skip it rather than stall
          break;
        }
        const int count = command == 'C' ? 6 : 2;
        std::optional<double> v[6];
        bool ok = true;
        // A failed number does not end the loop. In "M 10 L 5 5" the second read stops at L
        // without consuming it, so the M is dropped and the L is still obeyed.
        for (int k = 0; k < count; ++k) {
          v[k] = s.number();
          ok = ok && v[k].has_value();
        }
        if (!ok) break;
        if (command == 'C') {
          point(buf, *v[0], *v[1], box_height);
          point(buf, *v[2], *v[3], box_height);
          point(buf, *v[4], *v[5], box_height);
          put_op(buf, "c");
        } else {
          point(buf, *v[0], *v[1], box_height);
          put_op(buf, command == 'M' ? "m" : "l");
          // Further pairs draw lines: "M 0 0 10 0" in a box 20 high moves to (0, 20), then draws
          // to (10, 20).
          command = 'L';
        }
        break;
      }
      case 'Z':
      case 'z':
        // Z stays in force after closing, so numbers behind it are skipped until the next letter.
        if (from_letter) {
          put_op(buf, "h");
        } else {
          s.skip();
        }
        break;
      default:
        // The initial blank command also lands here, which drops numbers ahead of the first
        // letter.
        if (!from_letter) s.skip();
        break;
    }
  }
  // Compares sizes because buf may already hold earlier content.
  return buf.size() != before;
}

}  // namespace pdf_engine::annotate

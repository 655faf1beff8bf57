/*
 * Converts UTF-8 into the two byte forms PDF output needs, single-byte font codes and text
 * strings. Both conversions decode with next_code_point, so invalid input becomes U+FFFD before a
 * target encoding is chosen.
 */
#include "pdf_engine/annotate/text_encoding.h"

#include <array>
#include <cstdint>

#include <qpdf/QUtil.hh>

namespace pdf_engine::annotate {
namespace {

// Windows-1252 assignments of 0x80..0x9F; 0 where the code page leaves the slot unused.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

int win_ansi_code(char32_t cp) {
  // U+0080 to U+009F are left out on purpose: those byte values belong to the characters in the
  // table, so the controls themselves end at -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t k = 0; k < kCp1252High.size(); ++k) {
    // The slot gives the code: U+2022 is at index 21, hence 0x95.
    if (kCp1252High[k] != 0 && kCp1252High[k] == cp) return static_cast<int>(0x80 + k);
  }
  return -1;
}

std::string utf8_to_win_ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // An invalid sequence reads as U+FFFD, which has no WinAnsi code either.
    const int code = win_ansi_code(next_code_point(utf8, i));
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

std::string pdf_text_string_bytes(std::string_view utf8) {
  std::string clean;
  clean.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) util::append_utf8(clean, next_code_point(utf8, i));
  std::string pdfdoc;
  // A false result means some character had no code; the partly replaced pdfdoc is then discarded.
  if (QUtil::utf8_to_pdf_doc(clean, pdfdoc, '?')) return pdfdoc;
  return QUtil::utf8_to_utf16(clean);
}

}  // namespace pdf_engine::annotate

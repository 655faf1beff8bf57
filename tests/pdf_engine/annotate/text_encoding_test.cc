// Stamp text as the fonts show it (WinAnsi) and as annotation entries hold it (PDF text
// strings).
#include <gtest/gtest.h>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_engine/annotate/text_encoding.h"

namespace pdf_engine::annotate {
namespace {

TEST(Utf8ToWinAnsi, MapsLatinTextAndMarksTheRest) {
  struct Case {
    const char* utf8;
    const char* win_ansi;
  } cases[] = {
      {"Jos\xc3\xa9 M\xc3\xbcller", "Jos\xe9 M\xfcller"},
      {"\xe2\x82\xac 5 \xe2\x80\x93 \xe2\x80\x9cok\xe2\x80\x9d", "\x80 5 \x96 \x93ok\x94"},
      {"\xc5\xa0\xc5\x92\xc5\xbd\xc5\xb8\xe2\x84\xa2", "\x8a\x8c\x8e\x9f\x99"},
      {"\xc2\xa0\xc2\xad\xc3\xbf", "\xa0\xad\xff"},
      {"\xe2\x86\x92 \xf0\x9f\x98\x80 \xe4\xb8\xad", "? ? ?"},  // arrow, emoji, CJK
      {"\xc2\x80", "?"},                                       // a C1 control is no character here
      {"a\xff" "b\xc3", "a?b?"},                               // invalid UTF-8
      {"tab\tline\n", "tab\tline\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_win_ansi(c.utf8), c.win_ansi) << c.utf8;
}

TEST(PdfTextString, UsesPdfDocEncodingWhenItFitsElseUtf16WithBom) {
  EXPECT_EQ(pdf_text_string_bytes("Approved"), "Approved");
  EXPECT_EQ(pdf_text_string_bytes("Gepr\xc3\xbc" "ft"), "Gepr\xfc" "ft");
  EXPECT_EQ(pdf_text_string_bytes("\xe2\x82\xac"), "\xa0");  // PDFDocEncoding has the euro at 0xA0
  const std::string utf16 = pdf_text_string_bytes("\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(utf16, std::string("\xfe\xff\x4e\x2d\xd8\x3d\xde\x00", 8));
  // Readers get the text back as UTF-8.
  for (const char* text : {"Approved", "Jos\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87", "\xe2\x82\xac 5"}) {
    EXPECT_EQ(QPDFObjectHandle::newString(pdf_text_string_bytes(text)).getUTF8Value(), text);
  }
  EXPECT_EQ(QPDFObjectHandle::newString(pdf_text_string_bytes("a\xff")).getUTF8Value(),
            "a\xef\xbf\xbd");
}

}  // namespace
}  // namespace pdf_engine::annotate

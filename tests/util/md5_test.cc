// MD5 against the test suite of RFC 1321, appendix A.5, and qpdf's own MD5 (through GnuTLS) on
// inputs around the block and padding boundaries.
#include <gtest/gtest.h>

#include <string>

#include <qpdf/QPDFCryptoProvider.hh>

#include "util/md5.h"

namespace {

// Two lowercase digits per byte, high half first: 0xd4 gives "d4". The loop variable is unsigned
// because a negative char would index before the table.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(Md5, GivesTheDigestsOfRfc1321) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  for (const auto& [text, digest] : cases) EXPECT_EQ(hex(util::md5(text)), digest) << text;
}

TEST(Md5, AgreesWithQpdfAroundBlockBoundaries) {
  // Padding adds one byte and an 8-byte length, so 55 + 9 fills one 64-byte block exactly while 56
  // spills into a second; 119 and 120 repeat this one block later.
  for (size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100000u}) {
    std::string data(n, '\0');
    // 31 is odd, so the bytes run through all 256 values before repeating and neighbouring blocks
    // differ.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 31 + 7);
    auto theirs = QPDFCryptoProvider::getImpl();
    theirs->MD5_init();
    theirs->MD5_update(reinterpret_cast<unsigned char*>(data.data()), data.size());
    theirs->MD5_finalize();
    unsigned char digest[16];
    theirs->MD5_digest(digest);
    // The length is given because a digest may contain zero bytes.
    EXPECT_EQ(util::md5(data), std::string(reinterpret_cast<char*>(digest), 16)) << n;
  }
}

}  // namespace

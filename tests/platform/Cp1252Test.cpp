/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in three ways: there and back over
 * the bytes 1 to 255, against the output of the iconv program as an independent reference, and
 * over a table of UTF-8 texts whose unconvertible parts must come out as question marks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Cp1252.h"
#include "tests/common/TestPaths.h"

using namespace platform;

namespace {

std::string AllBytes() {
  std::string s;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int i = 1; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

}  // namespace

// The sweep includes the five bytes that the code page leaves undefined, so each of them needs its
// own UTF-8 form that leads back to it.
TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  const std::string bytes = AllBytes();
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(bytes)), bytes);
}

TEST(Cp1252, AgreesWithIconvOnEveryDefinedByte) {
  if (!testing_support::HaveProgram("iconv")) GTEST_SKIP() << "iconv not installed";
  testing_support::TTempDir dir;
  std::string defined;
  for (int i = 1; i < 256; ++i) {
    if (i == 0x81 || i == 0x8D || i == 0x8F || i == 0x90 || i == 0x9D) continue;  // undefined in the code page
    defined += static_cast<char>(i);
  }
  const auto in = dir.path() / "in.txt";
  std::ofstream(in, std::ios::binary) << defined;
  int status = 0;
  const std::string viaIconv =
      testing_support::RunCommand("iconv -f WINDOWS-1252 -t UTF-8 '" + in.string() + "'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Cp1252ToUtf8(defined), viaIconv);
}

TEST(Cp1252, UnrepresentableAndMalformedTextBecomesReplacement) {
  struct TCaseType {
    std::string utf8;
    std::string bytes;
  };
  const TCaseType cases[] = {
      {"abc", "abc"},
      {"\xE2\x82\xAC", "\x80"},            // euro sign
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},  // été
      {"\xE4\xB8\xAD", "?"},               // a CJK character
      {"\xF0\x9F\x98\x80", "?"},           // outside the BMP
      {"a\xC3", "a?"},                     // truncated sequence
      {"\xFF", "?"},                       // invalid lead byte
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
}

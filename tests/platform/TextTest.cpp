/*
 * Tests the text helpers. CompareTextIgnoreCase must give the sign strcmp would give after case
 * folding, fold Latin-1 and Cyrillic letters but not accents, and still compare text that holds
 * invalid UTF-8. AnsiToUtf8 decodes the ANSI code page on Windows; elsewhere it passes valid UTF-8
 * through and replaces each invalid byte with U+FFFD.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv::platform {
namespace {

// Only the sign of a comparison is specified, so results are reduced to -1, 0 or 1; for example,
// Sign(-7) is 0 - 1 = -1.
int Sign(int Value) { return (Value > 0) - (Value < 0); }

TEST(TextTest, CompareIgnoreCaseOrdersLikeStrcmp) {
  struct TCase {
    const char* A;
    const char* B;
    int Expected;
  };
  const TCase Cases[] = {
      {"", "", 0},
      {"MasterConfig", "masterconfig", 0},
      {"PORTABLE", "portable", 0},
      {"a", "b", -1},
      {"B", "a", 1},
      {"abc", "ab", 1},
      {"", "a", -1},
      {"Ärger", "äRGER", 0},    // Latin-1 letters fold too
      {"ПРИВЕТ", "привет", 0},  // so do Cyrillic ones
      {"Ärger", "Arger", 1},    // but an accent is no case difference
      {"k1", "k2", -1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.A) + " <> " + Case.B);
    EXPECT_EQ(Sign(CompareTextIgnoreCase(Case.A, Case.B)), Case.Expected);
    // Swapping the arguments must flip the sign, which keeps the order antisymmetric.
    EXPECT_EQ(Sign(CompareTextIgnoreCase(Case.B, Case.A)), -Case.Expected);
  }
}

TEST(TextTest, CompareIgnoreCaseFoldsAroundInvalidBytes) {
  // \xFF and \xC3 (a lead byte without its continuation) sit between letters; the letters around
  // them must still fold equal, and the differing bytes after \xFF must still decide the order.
  EXPECT_EQ(CompareTextIgnoreCase("A\xFF\xC3z", "a\xFF\xC3Z"), 0);
  EXPECT_NE(CompareTextIgnoreCase("\xFF"
                                  "a",
                                  "\xFF"
                                  "b"),
            0);
}

#ifndef _WIN32
// Windows gives the replacement character no weight at all; here each invalid
// byte keeps its own place in the order.
TEST(PosixTextTest, CompareIgnoreCaseKeepsInvalidBytesDistinct) {
  EXPECT_NE(CompareTextIgnoreCase("a\xFF", "a"), 0);
  EXPECT_NE(CompareTextIgnoreCase("a\xFF", "a\xFE"), 0);
  EXPECT_EQ(Sign(CompareTextIgnoreCase("a\xFE", "a\xFF")), -Sign(CompareTextIgnoreCase("a\xFF", "a\xFE")));
}
#endif

TEST(TextTest, AnsiToUtf8KeepsAsciiAndEmpty) {
  EXPECT_EQ(AnsiToUtf8(""), "");
  EXPECT_EQ(AnsiToUtf8("[Main]\r\nkey=value 42"), "[Main]\r\nkey=value 42");
}

#ifdef _WIN32
TEST(Win32TextTest, AnsiToUtf8DecodesTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252, this system uses " << GetACP();
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
}
#else
TEST(PosixTextTest, AnsiToUtf8KeepsValidUtf8AndReplacesEachInvalidByte) {
  const std::string R = "\xEF\xBF\xBD";  // U+FFFD
  struct TCase {
    std::string Input;
    std::string Expected;
  };
  // Each invalid byte becomes one replacement of its own. In "\xE2\x82" followed by "A", the
  // sequence is cut short by 'A', so the two bytes give two replacements and 'A' survives. The
  // overlong form, the surrogate and the code point beyond U+10FFFF give one replacement per byte.
  // The last input is built with length 3, so its NUL must pass through and not end the text.
  const TCase Cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"caf\xE9", "caf" + R},  // Latin-1 byte
      {"a\xC3", "a" + R},      // cut short at the end
      {"\xE2\x82"
       "A",
       R + R + "A"},                        // cut short before ASCII
      {"\xC0\xAF", R + R},                  // overlong '/'
      {"\xED\xA0\x80", R + R + R},          // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Input);
    EXPECT_EQ(AnsiToUtf8(Case.Input), Case.Expected);
  }
}
#endif

}  // namespace
}  // namespace qv::platform

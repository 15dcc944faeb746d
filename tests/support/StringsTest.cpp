#include "support/gfStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

struct TTextCase {
  std::string Input;
  std::string Expected;
};

TEST(StringsTest, StripQuotesRemovesOneMatchingPairOnly) {
  const std::vector<TTextCase> cases = {
      {"\"abc\"", "abc"},
      {"'abc'", "abc"},
      {"\"abc'", "\"abc'"},  // mismatched pair
      {"\"", ""},            // a lone quote is its own pair
      {"''", ""},
      {"\"a\"b\"", "a\"b"},    // inner quotes stay
      {"\"\"x\"\"", "\"x\""},  // only one pair goes
      {"abc", "abc"},
      {"", ""},
      {" \"abc\"", " \"abc\""},  // no trimming here
      {"\xE2\x80\x9C"
       "abc"
       "\xE2\x80\x9D",
       "\xE2\x80\x9C"
       "abc"
       "\xE2\x80\x9D"},  // typographic quotes
      {"\"Gr\xC3\xBC\xC3\x9F"
       "e\"",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(StripQuotes(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(StringsTest, TrimAndUnquoteDropsControlCharsAndBlanksThenQuotes) {
  const std::vector<TTextCase> cases = {
      {"  \"x y\"\t", "x y"},
      {"\r\n\t ", ""},
      {"\x01"
       "abc"
       "\x1F",
       "abc"},
      {" ' a ' ", " a "},  // blanks inside the quotes stay
      {" \"a\" \"b\" ", "a\" \"b"},
      {" \xC3\xA9 ", "\xC3\xA9"},                  // bytes of non-ASCII characters are not blanks
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // no-break space is above code 32
  };
  for (const TTextCase& c : cases) EXPECT_EQ(TrimAndUnquote(c.Input), c.Expected) << "input: " << c.Input;
  EXPECT_EQ(Trim("  \"q\"  "), "\"q\"");
}

TEST(StringsTest, StrStartsWith) {
  struct TCase {
    std::string S, Prefix;
    bool CaseSensitive, Expected;
  };
  const std::vector<TCase> cases = {
      {"abc", "", true, true},
      {"", "", false, true},
      {"", "a", false, false},
      {"ab", "abc", true, false},  // S shorter than Prefix
      {"ab", "ABC", false, false},
      {"abcdef", "abc", true, true},
      {"ABCdef", "abc", true, false},
      {"ABCdef", "abc", false, true},
      {"E:\\Dev\\Tools\\q.exe", "e:\\dev\\", false, true},
      {"E:\\Development\\q.exe", "e:\\dev\\", false, false},
      {"\xC3\x84pfel", "\xC3\xA4p", false, true},  // Äpfel / äp
      {"\xC3\x84pfel", "\xC3\xA4p", true, false},
      {"\xC3\xA4", "\xC3\xA4x", false, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(StrStartsWith(c.S, c.Prefix, c.CaseSensitive), c.Expected)
        << "S: " << c.S << " prefix: " << c.Prefix << " case-sensitive: " << c.CaseSensitive;
  }
}

TEST(StringsTest, DeleteLastCharsCountsCharactersAndIgnoresBadCounts) {
  struct TCase {
    std::string S;
    int Count;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"abcdef", 2, "abcd"},
      {"abcdef", 6, ""},
      {"abcdef", 7, "abcdef"},  // longer than the text
      {"abcdef", 0, "abcdef"},
      {"abcdef", -1, "abcdef"},
      {"", 1, ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       2, "Gr\xC3\xBC"},                            // Grüße -> Grü
      {"\xC3\xA4\xC3\xB6", 3, "\xC3\xA4\xC3\xB6"},  // two characters, four bytes
      {"\xC3\xA4\xC3\xB6", 2, ""},
      {"a\xF0\x9F\x98\x80", 1, "a"},  // a four-byte character
  };
  for (const TCase& c : cases) {
    std::string s = c.S;
    DeleteLastChars(s, c.Count);
    EXPECT_EQ(s, c.Expected) << "S: " << c.S << " count: " << c.Count;
  }
}

TEST(StringsTest, JoinStringsPutsSeparatorOnlyBetweenItems) {
  EXPECT_EQ(JoinStrings({}, " "), "");
  EXPECT_EQ(JoinStrings({"a"}, " "), "a");
  EXPECT_EQ(JoinStrings({"a", "b", "c"}, " "), "a b c");
  EXPECT_EQ(JoinStrings({"", ""}, ", "), ", ");
  EXPECT_EQ(JoinStrings({"x", "y"}, ""), "xy");
}

TEST(StringsTest, SplitStringKeepsEmptyPartsAndJoinsBack) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {""}},      {"a", {"a"}},           {"a,b", {"a", "b"}},         {"a,,b", {"a", "", "b"}},
      {",", {"", ""}}, {",a,", {"", "a", ""}}, {" x , y ", {" x ", " y "}},
  };
  for (const auto& [text, parts] : cases) {
    EXPECT_EQ(SplitString(text, ','), parts) << text;
    EXPECT_EQ(JoinStrings(SplitString(text, ','), ","), text);
  }
}

// Only ASCII letters meet their other case: bytes a case apart in the table
// but not letters, and letters outside ASCII, stay distinct.
TEST(StringsTest, SameAsciiTextIgnoresTheCaseOfAsciiLettersOnly) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"", "", true},
      {"Caption", "cAPTION", true},
      {"Font.Name", "font.name", true},
      {"a", "ab", false},
      {"[", "{", false},
      {"@", "`", false},
      {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä
  };
  for (const auto& c : cases) EXPECT_EQ(SameAsciiText(c.A, c.B), c.Same) << c.A << " / " << c.B;
}

}  // namespace
}  // namespace qv

#pragma once
// Small text jobs shared across the program. Texts are UTF-8; wherever a count
// or a position is in "characters", it means code points, never bytes.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// S without one pair of identical enclosing quotes (" or '); inner quotes stay.
// A lone quote character becomes empty.
std::string StripQuotes(const std::string& S);

// True when S begins with Prefix. Without CaseSensitive the first Length(Prefix)
// characters of S are compared under the user's locale rules ignoring case.
// An empty Prefix always matches.
bool StrStartsWith(const std::string& S, const std::string& Prefix, bool CaseSensitive);

// Deletes the last Count characters of S; leaves S alone when Count is not
// positive or exceeds the length of S.
void DeleteLastChars(std::string& S, int Count);

// The items in order with Separator between neighbours.
std::string JoinStrings(const std::vector<std::string>& List, const std::string& Separator);

// The parts of S between separators, empty ones included, so that joining
// them with Separator gives S back: "a,,b" gives "a", "", "b" and "" gives "".
std::vector<std::string> SplitString(const std::string& S, char Separator);

// C with an ASCII capital letter made small; every other byte as it is.
char AsciiLower(char C);

// True when A and B are the same bytes, ASCII letters compared without regard
// to case: for names that are ASCII by definition, whatever the locale.
bool SameAsciiText(std::string_view A, std::string_view B);

// S without leading and trailing characters of code 32 or below.
std::string Trim(const std::string& S);

// Trim, then StripQuotes.
std::string TrimAndUnquote(const std::string& S);

}  // namespace qv

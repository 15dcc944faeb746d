#include "support/gfStrings.h"

#include <algorithm>
#include <cstddef>

#include "platform/Text.h"

namespace qv {

namespace {

bool IsQuoteChar(char c) { return c == '"' || c == '\''; }

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CharCount(const std::string& s) {
  std::size_t count = 0;
  for (char c : s) {
    if (!IsContinuationByte(c)) ++count;
  }
  return count;
}

// Byte length of the first `chars` characters of s (all of s when shorter).
std::size_t BytesOfLeadingChars(const std::string& s, std::size_t chars) {
  std::size_t pos = 0;
  while (pos < s.size() && chars > 0) {
    ++pos;
    while (pos < s.size() && IsContinuationByte(s[pos])) ++pos;
    --chars;
  }
  return pos;
}

}  // namespace

std::string StripQuotes(const std::string& S) {
  if (S.empty() || !IsQuoteChar(S.front()) || S.back() != S.front()) return S;
  if (S.size() == 1) return std::string();
  return S.substr(1, S.size() - 2);
}

bool StrStartsWith(const std::string& S, const std::string& Prefix, bool CaseSensitive) {
  if (Prefix.empty()) return true;
  const std::string head = S.substr(0, BytesOfLeadingChars(S, CharCount(Prefix)));
  if (CaseSensitive) return head == Prefix;
  return platform::CompareTextIgnoreCase(head, Prefix) == 0;
}

void DeleteLastChars(std::string& S, int Count) {
  if (Count <= 0) return;
  const std::size_t length = CharCount(S);
  const auto count = static_cast<std::size_t>(Count);
  if (count > length) return;
  S.erase(BytesOfLeadingChars(S, length - count));
}

std::string JoinStrings(const std::vector<std::string>& List, const std::string& Separator) {
  std::string result;
  // Sized once: a results text joins thousands of rows.
  std::size_t size = List.empty() ? 0 : Separator.size() * (List.size() - 1);
  for (const std::string& item : List) size += item.size();
  result.reserve(size);
  for (std::size_t i = 0; i < List.size(); ++i) {
    if (i > 0) result += Separator;
    result += List[i];
  }
  return result;
}

std::vector<std::string> SplitString(const std::string& S, char Separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = S.find(Separator, start);
    if (end == std::string::npos) {
      parts.push_back(S.substr(start));
      return parts;
    }
    parts.push_back(S.substr(start, end - start));
    start = end + 1;
  }
}

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameAsciiText(std::string_view A, std::string_view B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}

std::string Trim(const std::string& S) {
  // Unsigned: bytes of multi-byte characters are above 127 and must survive.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t first = 0;
  std::size_t last = S.size();
  while (first < last && isBlank(S[first])) ++first;
  while (last > first && isBlank(S[last - 1])) --last;
  return S.substr(first, last - first);
}

std::string TrimAndUnquote(const std::string& S) { return StripQuotes(Trim(S)); }

}  // namespace qv

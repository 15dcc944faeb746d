#include <locale.h>
#include <string.h>
#include <wctype.h>

#include "platform/Text.h"
#include "platform/Utf8.h"

namespace qv::platform {

namespace {

// Case folding must not depend on the process's own locale settings, which a
// GUI toolkit may change; a private locale is made once and never freed.
locale_t FoldingLocale() {
  static const locale_t Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return Locale;
}

// ASCII folds the same in every locale that has the UTF-8 code set: a run
// whose texts are all ASCII never needs to load one (about 0.3 ms).
char32_t AsciiFolded(char32_t CodePoint) {
  return (CodePoint >= 'A' && CodePoint <= 'Z') ? CodePoint + ('a' - 'A') : CodePoint;
}

// The next character of Text folded to lower case. A byte that starts no valid
// sequence stands for itself above the Unicode range, so distinct bytes stay
// distinct and the order is total.
char32_t NextFolded(std::string_view Text, std::size_t& Pos) {
  char32_t CodePoint;
  if (!DecodeUtf8Char(Text, Pos, CodePoint)) {
    return 0x110000 + static_cast<unsigned char>(Text[Pos++]);
  }
  if (CodePoint >= 0x80) {
    if (const locale_t Locale = FoldingLocale()) {
      return static_cast<char32_t>(towlower_l(static_cast<wint_t>(CodePoint), Locale));
    }
  }
  return AsciiFolded(CodePoint);
}

}  // namespace

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  std::size_t PosA = 0;
  std::size_t PosB = 0;
  while (PosA < a.size() && PosB < b.size()) {
    const char32_t CharA = NextFolded(a, PosA);
    const char32_t CharB = NextFolded(b, PosB);
    if (CharA != CharB) return CharA < CharB ? -1 : 1;
  }
  if (PosA < a.size()) return 1;
  if (PosB < b.size()) return -1;
  return 0;
}

std::string LowerCase(std::string_view text) {
  std::string Result;
  Result.reserve(text.size());
  std::size_t Pos = 0;
  while (Pos < text.size()) {
    char32_t CodePoint;
    if (!DecodeUtf8Char(text, Pos, CodePoint)) {
      Result += text[Pos++];
    } else if (CodePoint < 0x80) {
      Result += static_cast<char>(AsciiFolded(CodePoint));
    } else if (const locale_t Locale = FoldingLocale()) {
      AppendUtf8(Result, static_cast<char32_t>(towlower_l(static_cast<wint_t>(CodePoint), Locale)));
    } else {
      AppendUtf8(Result, CodePoint);
    }
  }
  return Result;
}

// The system code page of a POSIX desktop is UTF-8.
std::string AnsiToUtf8(std::string_view bytes) { return ReplaceInvalidUtf8(bytes); }

std::string Utf8ToAnsi(std::string_view text) { return std::string(text); }

std::string SystemErrorMessage(std::uint32_t code) {
  // The thread-safe, locale-independent form of strerror.
  const char* text = strerrordesc_np(static_cast<int>(code));
  return text ? std::string(text) + "." : "System error " + std::to_string(code) + ".";
}

}  // namespace qv::platform

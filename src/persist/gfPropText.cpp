#include "persist/gfPropText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/gfKeyboard.h"
#include "support/SysUtils.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

struct TColorName {
  std::int32_t Value;
  const char* Name;
};

// System colours are their COLOR_ index with the top byte set.
constexpr std::int32_t clSystemColor = static_cast<std::int32_t>(0xFF000000u);

constexpr TColorName ColorNames[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
    {clSystemColor | 0, "clScrollBar"},
    {clSystemColor | 1, "clBackground"},
    {clSystemColor | 2, "clActiveCaption"},
    {clSystemColor | 3, "clInactiveCaption"},
    {clSystemColor | 4, "clMenu"},
    {clSystemColor | 5, "clWindow"},
    {clSystemColor | 6, "clWindowFrame"},
    {clSystemColor | 7, "clMenuText"},
    {clSystemColor | 8, "clWindowText"},
    {clSystemColor | 9, "clCaptionText"},
    {clSystemColor | 10, "clActiveBorder"},
    {clSystemColor | 11, "clInactiveBorder"},
    {clSystemColor | 12, "clAppWorkSpace"},
    {clSystemColor | 13, "clHighlight"},
    {clSystemColor | 14, "clHighlightText"},
    {clSystemColor | 15, "clBtnFace"},
    {clSystemColor | 16, "clBtnShadow"},
    {clSystemColor | 17, "clGrayText"},
    {clSystemColor | 18, "clBtnText"},
    {clSystemColor | 19, "clInactiveCaptionText"},
    {clSystemColor | 20, "clBtnHighlight"},
    {clSystemColor | 21, "cl3DDkShadow"},
    {clSystemColor | 22, "cl3DLight"},
    {clSystemColor | 23, "clInfoText"},
    {clSystemColor | 24, "clInfoBk"},
    {clSystemColor | 26, "clHotLight"},
    {clSystemColor | 27, "clGradientActiveCaption"},
    {clSystemColor | 28, "clGradientInactiveCaption"},
    {clSystemColor | 29, "clMenuHighlight"},
    {clSystemColor | 30, "clMenuBar"},
};

bool StartsWithAscii(std::string_view S, std::string_view Prefix) {
  return S.size() >= Prefix.size() && SameAsciiText(S.substr(0, Prefix.size()), Prefix);
}

std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
  return S;
}

[[noreturn]] void RaiseInvalidElement(const std::string& Name) {
  throw EConvertError(Format(SInvalidPropertyElement, Name));
}

struct TModifierPrefix {
  std::uint16_t Bit;
  const char* Text;
};
constexpr TModifierPrefix ModifierPrefixes[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

}  // namespace

std::string ColorToString(std::int32_t Color) {
  for (const TColorName& Entry : ColorNames) {
    if (Entry.Value == Color) return Entry.Name;
  }
  return Format("$%08X", static_cast<unsigned>(static_cast<std::uint32_t>(Color)));
}

bool StringToColor(const std::string& S, std::int32_t& Color) {
  for (const TColorName& Entry : ColorNames) {
    if (SameAsciiText(S, Entry.Name)) {
      Color = Entry.Value;
      return true;
    }
  }
  std::string_view Text = S;
  const bool Hex = !Text.empty() && Text.front() == '$';
  if (Hex) Text.remove_prefix(1);
  const bool Negative = !Hex && !Text.empty() && Text.front() == '-';
  if (Negative) Text.remove_prefix(1);
  if (Text.empty()) return false;
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Hex ? 16 : 10);
  if (Error != std::errc() || End != Text.data() + Text.size()) return false;
  if (Value > (Hex ? 0xFFFFFFFFull : (Negative ? 0x80000000ull : 0x7FFFFFFFull))) return false;
  Color =
      Hex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(Value))
          : static_cast<std::int32_t>(Negative ? -static_cast<std::int64_t>(Value) : static_cast<std::int64_t>(Value));
  return true;
}

std::string ShortCutToString(std::uint16_t ShortCut) {
  if (ShortCut == 0) return {};
  std::string Text;
  for (const TModifierPrefix& Prefix : ModifierPrefixes) {
    if (ShortCut & Prefix.Bit) Text += Prefix.Text;
  }
  return Text + ShortCutToText(ShortCut & 0xFF);
}

std::uint16_t StringToShortCut(const std::string& S) {
  std::string_view Text = S;
  std::uint16_t Modifiers = 0;
  for (bool Found = true; Found;) {
    Found = false;
    for (const TModifierPrefix& Prefix : ModifierPrefixes) {
      // "+" alone is a key name, not an empty key after a prefix.
      if (StartsWithAscii(Text, Prefix.Text) && Text.size() > std::string_view(Prefix.Text).size()) {
        Modifiers |= Prefix.Bit;
        Text.remove_prefix(std::string_view(Prefix.Text).size());
        Found = true;
      }
    }
  }
  if (Text.empty()) return 0;
  const int Key = TextToShortCut(std::string(Text));
  return Key == 0 ? 0 : static_cast<std::uint16_t>(Modifiers | (Key & 0xFF));
}

// to_chars, unlike printf, never takes its decimal mark from the process's locale.
std::string FloatToString(double Value) {
  char Buffer[32];
  const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::general, 15);
  return Error == std::errc() ? std::string(Buffer, End) : std::string();
}

double StringToFloat(const std::string& S) {
  std::string_view Text = TrimBlanks(S);
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  double Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Value)) {
    throw EConvertError(Format(SInvalidFloat, S));
  }
  return Value;
}

std::string SetToString(PTypeInfo TypeInfo, std::int64_t Bits) {
  std::string Text;
  const std::size_t Count = std::min<std::size_t>(TypeInfo->MemberNames.size(), 64);
  for (std::size_t i = 0; i < Count; ++i) {
    if ((static_cast<std::uint64_t>(Bits) >> i) & 1u) {
      if (!Text.empty()) Text += ',';
      Text += TypeInfo->MemberNames[i];
    }
  }
  return Text;
}

// Opening brackets count only at the start; closing ones separate names like
// blanks and commas, so "[a] ,b" and "a]b" both name a and b.
std::int64_t StringToSet(PTypeInfo TypeInfo, const std::string& S) {
  constexpr std::string_view Separators = ", ]";
  std::string_view Text = S;
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '[')) Text.remove_prefix(1);
  std::uint64_t Bits = 0;
  while (true) {
    while (!Text.empty() && Separators.find(Text.front()) != std::string_view::npos) Text.remove_prefix(1);
    const std::size_t End = Text.find_first_of(Separators);
    const std::string Name(Text.substr(0, End));
    if (Name.empty()) break;
    const int Ordinal = GetEnumValue(TypeInfo, Name);
    if (Ordinal < 0 || Ordinal >= 64) RaiseInvalidElement(Name);
    Bits |= std::uint64_t{1} << Ordinal;
    Text.remove_prefix(Name.size());
  }
  return static_cast<std::int64_t>(Bits);
}

std::int64_t StringToEnum(PTypeInfo TypeInfo, const std::string& S) {
  const int Ordinal = GetEnumValue(TypeInfo, S);
  if (Ordinal < 0) RaiseInvalidElement(S);
  return Ordinal;
}

}  // namespace qv

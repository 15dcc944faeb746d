#pragma once
// Strict UTF-8 decoding and encoding shared by the text services and the INI
// layer. Overlong forms, surrogates and values past U+10FFFF are invalid, so a
// text that passes here can be handed to any system API unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::platform {

inline constexpr char32_t ReplacementChar = 0xFFFD;

// Decodes the sequence at Pos. On success stores the code point, moves Pos past
// the sequence and returns true; otherwise leaves Pos alone and returns false.
inline bool DecodeUtf8Char(std::string_view Text, std::size_t& Pos, char32_t& CodePoint) {
  if (Pos >= Text.size()) return false;
  const auto Byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  const unsigned char Lead = Byte(Pos);
  if (Lead < 0x80) {
    CodePoint = Lead;
    ++Pos;
    return true;
  }
  struct TForm {
    unsigned char First, Last, ValueMask;
    std::size_t Length;
    char32_t Minimum;
  };
  static constexpr TForm Forms[] = {
      {0xC2, 0xDF, 0x1F, 2, 0x80}, {0xE0, 0xEF, 0x0F, 3, 0x800}, {0xF0, 0xF4, 0x07, 4, 0x10000}};
  const TForm* Form = nullptr;
  for (const TForm& Candidate : Forms) {
    if (Lead >= Candidate.First && Lead <= Candidate.Last) Form = &Candidate;
  }
  if (!Form) return false;
  const std::size_t Length = Form->Length;
  const char32_t Minimum = Form->Minimum;
  char32_t Value = Lead & Form->ValueMask;
  if (Text.size() - Pos < Length) return false;
  for (std::size_t i = 1; i < Length; ++i) {
    const unsigned char Next = Byte(Pos + i);
    if ((Next & 0xC0u) != 0x80u) return false;
    Value = (Value << 6) | (Next & 0x3Fu);
  }
  if (Value < Minimum || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return false;
  CodePoint = Value;
  Pos += Length;
  return true;
}

inline void AppendUtf8(std::string& Out, char32_t CodePoint) {
  if (CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)) CodePoint = ReplacementChar;
  if (CodePoint < 0x80) {
    Out += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    Out += static_cast<char>(0xC0 | (CodePoint >> 6));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint < 0x10000) {
    Out += static_cast<char>(0xE0 | (CodePoint >> 12));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (CodePoint >> 18));
    Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
}

inline bool IsValidUtf8(std::string_view Text) {
  std::size_t Pos = 0;
  char32_t CodePoint;
  while (Pos < Text.size()) {
    if (!DecodeUtf8Char(Text, Pos, CodePoint)) return false;
  }
  return true;
}

// Keeps every valid sequence and puts U+FFFD in place of each byte that does
// not start one.
inline std::string ReplaceInvalidUtf8(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    const std::size_t Start = Pos;
    char32_t CodePoint;
    if (DecodeUtf8Char(Text, Pos, CodePoint)) {
      Result.append(Text.substr(Start, Pos - Start));
    } else {
      AppendUtf8(Result, ReplacementChar);
      ++Pos;
    }
  }
  return Result;
}

}  // namespace qv::platform

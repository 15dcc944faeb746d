/*
 * Finds a text file's encoding from its byte-order mark, or else from whether its bytes are valid
 * UTF-8. It converts lines between that encoding and UTF-8. TakeEncoding must run first, because
 * it strips the mark; DecodeAs and EncodeAs then work on the bytes after it, and ByteOrderMark
 * returns what was stripped so that a rewrite can put it back.
 */
#include "support/TextEncoding.h"

#include "platform/Text.h"
#include "platform/Utf8.h"

namespace qv {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE";
constexpr std::string_view Utf16BEBom = "\xFE\xFF";

std::string Utf16ToUtf8(std::string_view Bytes, bool BigEndian) {
  std::string Result;
  Result.reserve(Bytes.size());
  // A trailing odd byte fails i + 1 < size and is ignored.
  for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2) {
    char32_t CodePoint = Utf16Unit(Bytes, i, BigEndian);
    // A high surrogate is combined only when a whole unit follows it. For example, 0xD83D followed
    // by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF && i + 3 < Bytes.size()) {
      const char16_t Low = Utf16Unit(Bytes, i + 2, BigEndian);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Low - 0xDC00);
        i += 2;
      }
    }
    platform::AppendUtf8(Result, CodePoint);  // a lone surrogate becomes U+FFFD
  }
  return Result;
}

void AppendUtf16Unit(std::string& Out, char16_t Unit, bool BigEndian) {
  const char High = static_cast<char>(Unit >> 8);
  const char Low = static_cast<char>(Unit & 0xFF);
  // The byte order depends on the flag: big-endian puts the high byte first, little-endian the low
  // byte.
  Out += BigEndian ? High : Low;
  Out += BigEndian ? Low : High;
}

std::string Utf8ToUtf16(std::string_view Text, bool BigEndian) {
  std::string Result;
  Result.reserve(Text.size() * 2);
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    char32_t CodePoint;
    // A byte that does not start a valid sequence becomes the replacement character, and exactly
    // one byte is skipped so that conversion goes on.
    if (!platform::DecodeUtf8Char(Text, Pos, CodePoint)) {
      CodePoint = platform::ReplacementChar;
      ++Pos;
    }
    // For 0x1F600: 0xF600 remains, 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF = 0x200
    // gives 0xDE00.
    if (CodePoint >= 0x10000) {
      CodePoint -= 0x10000;
      AppendUtf16Unit(Result, static_cast<char16_t>(0xD800 + (CodePoint >> 10)), BigEndian);
      AppendUtf16Unit(Result, static_cast<char16_t>(0xDC00 + (CodePoint & 0x3FF)), BigEndian);
    } else {
      AppendUtf16Unit(Result, static_cast<char16_t>(CodePoint), BigEndian);
    }
  }
  return Result;
}

}  // namespace

// Index is a byte offset, and the caller keeps Index + 1 inside Bytes.
char16_t Utf16Unit(std::string_view Bytes, std::size_t Index, bool BigEndian) {
  const auto Byte = [&](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  return BigEndian ? static_cast<char16_t>(Byte(Index) << 8 | Byte(Index + 1))
                   : static_cast<char16_t>(Byte(Index + 1) << 8 | Byte(Index));
}

TTextEncoding TakeEncoding(std::string_view& Bytes) {
  // Each substr is clipped to the input, so a file shorter than a mark simply fails the
  // comparison.
  if (Bytes.substr(0, 3) == Utf8Bom) {
    Bytes.remove_prefix(3);
    return TTextEncoding::Utf8Bom;
  }
  if (Bytes.substr(0, 2) == Utf16LEBom) {
    Bytes.remove_prefix(2);
    return TTextEncoding::Utf16LE;
  }
  if (Bytes.substr(0, 2) == Utf16BEBom) {
    Bytes.remove_prefix(2);
    return TTextEncoding::Utf16BE;
  }
  // Without a mark, the whole input is checked: valid UTF-8, pure ASCII included, reads as UTF-8,
  // and anything else reads as ANSI.
  return platform::IsValidUtf8(Bytes) ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
}

std::string DecodeAs(TTextEncoding Encoding, std::string_view Raw) {
  switch (Encoding) {
    case TTextEncoding::Utf8: return std::string(Raw);
    // Plain UTF-8 was validated whole in TakeEncoding and passes as it is. A file with a mark was
    // never checked, so invalid bytes are replaced.
    case TTextEncoding::Utf8Bom: return platform::ReplaceInvalidUtf8(Raw);
    case TTextEncoding::Utf16LE: return Utf16ToUtf8(Raw, false);
    case TTextEncoding::Utf16BE: return Utf16ToUtf8(Raw, true);
    case TTextEncoding::Ansi: break;
  }
  return platform::AnsiToUtf8(Raw);
}

// New text in a file without a byte-order mark is written as UTF-8: this
// program writes plain ASCII, which every 8-bit code page reads the same. A
// UTF-8 file gets no stray bytes, which would make the whole file read as ANSI.
std::string EncodeAs(TTextEncoding Encoding, std::string_view Text) {
  switch (Encoding) {
    case TTextEncoding::Utf16LE: return Utf8ToUtf16(Text, false);
    case TTextEncoding::Utf16BE: return Utf8ToUtf16(Text, true);
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf8Bom: return platform::ReplaceInvalidUtf8(Text);
    case TTextEncoding::Ansi: break;
  }
  return std::string(Text);
}

std::string_view ByteOrderMark(TTextEncoding Encoding) {
  switch (Encoding) {
    case TTextEncoding::Utf8Bom: return Utf8Bom;
    case TTextEncoding::Utf16LE: return Utf16LEBom;
    case TTextEncoding::Utf16BE: return Utf16BEBom;
    case TTextEncoding::Utf8:
    case TTextEncoding::Ansi: break;
  }
  return {};
}

// Decodes a whole file in one step, with the same detection that TIniText::Parse uses.
std::string DecodeTextFile(std::string_view Bytes) {
  const TTextEncoding Encoding = TakeEncoding(Bytes);
  return DecodeAs(Encoding, Bytes);
}

}  // namespace qv

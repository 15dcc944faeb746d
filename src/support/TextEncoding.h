#pragma once
// The encodings in which the program reads and writes the user's text files:
// UTF-8 with or without byte-order mark, UTF-16 LE or BE, and the system's
// ANSI code page for bytes that are not valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

enum class TTextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };

// The encoding of a file's bytes: its byte-order mark, which is taken off the
// bytes, or else UTF-8 when the bytes are valid UTF-8 and ANSI when not.
TTextEncoding TakeEncoding(std::string_view& Bytes);
// The mark that starts a file of the encoding; empty for plain UTF-8 and ANSI.
std::string_view ByteOrderMark(TTextEncoding Encoding);
inline bool IsUtf16(TTextEncoding Encoding) {
  return Encoding == TTextEncoding::Utf16LE || Encoding == TTextEncoding::Utf16BE;
}
// The UTF-16 code unit at a byte index of UTF-16 bytes.
char16_t Utf16Unit(std::string_view Bytes, std::size_t Index, bool BigEndian);

// Bytes in the encoding (without the mark) as UTF-8, and UTF-8 text as bytes
// in the encoding.
std::string DecodeAs(TTextEncoding Encoding, std::string_view Raw);
std::string EncodeAs(TTextEncoding Encoding, std::string_view Text);

// A text file's bytes as UTF-8, decoded by its byte-order mark, else as UTF-8
// when the bytes are valid UTF-8, else in the system's ANSI code page. Line
// ends are kept.
std::string DecodeTextFile(std::string_view Bytes);

}  // namespace qv

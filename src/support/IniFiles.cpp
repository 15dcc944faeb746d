#include "support/IniFiles.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "support/SysUtils.h"
#include "support/gfPaths.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

// Blanks are every character up to the space, control characters included.
std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ') Text.remove_prefix(1);
  while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.remove_suffix(1);
  return Text;
}

bool IsAscii(std::string_view Text) {
  for (const char c : Text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool SameIniName(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return SameAsciiText(a, b);
  return platform::CompareTextIgnoreCase(a, b) == 0;
}

void AppendUnique(std::vector<std::string>& Names, const std::string& Name) {
  for (const std::string& Present : Names) {
    if (SameIniName(Present, Name)) return;
  }
  Names.push_back(Name);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An optional sign, then decimal digits or hexadecimal ones after "$", "0x" or
// "0X". Hexadecimal digits without a minus are a 32-bit pattern, so the
// eight-digit form of a negative value reads back as that value; every other
// text must fit a signed 32-bit integer.
bool ParseIniInteger(std::string_view Text, int& Result) {
  const bool Negative = Text.starts_with('-');
  if (Negative || Text.starts_with('+')) Text.remove_prefix(1);
  bool Hex = false;
  if (Text.starts_with('$')) {
    Text.remove_prefix(1);
    Hex = true;
  } else if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Text.remove_prefix(2);
    Hex = true;
  }
  if (Text.empty()) return false;
  const unsigned Base = Hex ? 16 : 10;
  const std::uint64_t Limit = Negative ? 0x80000000u : (Hex ? 0xFFFFFFFFu : 0x7FFFFFFFu);
  std::uint64_t Value = 0;
  for (const char c : Text) {
    const int Digit = HexDigit(c);
    if (Digit < 0 || static_cast<unsigned>(Digit) >= Base) return false;
    Value = Value * Base + static_cast<unsigned>(Digit);
    if (Value > Limit) return false;
  }
  Result = Negative ? static_cast<int>(-static_cast<std::int64_t>(Value))
                    : static_cast<int>(static_cast<std::uint32_t>(Value));
  return true;
}

[[noreturn]] void RaiseWriteError(const std::string& FileName) {
  throw EIniFileException(Format(SIniFileWriteError, FileName));
}

enum class TTextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };

}  // namespace

// The parsed text of one INI file. Every line is kept with its original bytes
// and line end, so rewriting the file changes only the lines that were changed
// and leaves comments, odd lines and foreign encodings exactly as they were.
class TIniText {
 public:
  static TIniText Parse(std::string_view Bytes);
  std::string Serialize() const;

  const std::string* Find(const std::string& Section, const std::string& Ident) const;
  std::vector<std::string> KeyNames(const std::string& Section) const;
  std::vector<std::string> SectionNames() const;
  // Each returns whether the text changed.
  bool SetValue(const std::string& Section, const std::string& Ident, const std::string& Value);
  bool EraseSection(const std::string& Section);
  bool DeleteKey(const std::string& Section, const std::string& Ident);

 private:
  using TEncoding = TTextEncoding;
  enum class TKind { Blank, Other, Section, Key };

  struct TLine {
    TKind Kind = TKind::Blank;
    std::string Name;
    std::string Value;
    std::string Raw;       // as stored in the file, without the line end
    std::string LineEnd;   // "\r\n", "\n", "\r", or empty for a last line without one
    bool Changed = false;  // Raw is stale; the line is written from Name and Value
  };

  bool IsUtf16() const { return FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE; }
  std::string Decode(std::string_view Raw) const;
  std::string Encode(std::string_view Text) const;
  void AddLine(std::string_view Raw, std::string_view LineEnd, bool& InSection);
  static TLine NewLine(TKind Kind, std::string Name, std::string Value);
  // Calls Visit(index) for every key line of every occurrence of the section.
  template <typename Visitor>
  void ForEachKey(const std::string& Section, Visitor&& Visit) const;

  TEncoding FEncoding = TEncoding::Utf8;
  std::vector<TLine> FLines;
};

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE";
constexpr std::string_view Utf16BEBom = "\xFE\xFF";

char16_t Utf16Unit(std::string_view Bytes, std::size_t Index, bool BigEndian) {
  const auto Byte = [&](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  return BigEndian ? static_cast<char16_t>(Byte(Index) << 8 | Byte(Index + 1))
                   : static_cast<char16_t>(Byte(Index + 1) << 8 | Byte(Index));
}

std::string Utf16ToUtf8(std::string_view Bytes, bool BigEndian) {
  std::string Result;
  Result.reserve(Bytes.size());
  for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2) {
    char32_t CodePoint = Utf16Unit(Bytes, i, BigEndian);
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
  Out += BigEndian ? High : Low;
  Out += BigEndian ? Low : High;
}

std::string Utf8ToUtf16(std::string_view Text, bool BigEndian) {
  std::string Result;
  Result.reserve(Text.size() * 2);
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    char32_t CodePoint;
    if (!platform::DecodeUtf8Char(Text, Pos, CodePoint)) {
      CodePoint = platform::ReplacementChar;
      ++Pos;
    }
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

// The encoding of a file's bytes: its byte-order mark, which is taken off the
// bytes, or else UTF-8 when the bytes are valid UTF-8 and ANSI when not.
TTextEncoding TakeEncoding(std::string_view& Bytes) {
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
  return platform::IsValidUtf8(Bytes) ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
}

std::string DecodeAs(TTextEncoding Encoding, std::string_view Raw) {
  switch (Encoding) {
    case TTextEncoding::Utf8: return std::string(Raw);
    case TTextEncoding::Utf8Bom: return platform::ReplaceInvalidUtf8(Raw);
    case TTextEncoding::Utf16LE: return Utf16ToUtf8(Raw, false);
    case TTextEncoding::Utf16BE: return Utf16ToUtf8(Raw, true);
    case TTextEncoding::Ansi: break;
  }
  return platform::AnsiToUtf8(Raw);
}

}  // namespace

std::string DecodeTextFile(std::string_view Bytes) {
  const TTextEncoding Encoding = TakeEncoding(Bytes);
  return DecodeAs(Encoding, Bytes);
}

TIniText TIniText::Parse(std::string_view Bytes) {
  TIniText Text;
  Text.FEncoding = TakeEncoding(Bytes);

  // Lines end at CR LF, LF or a lone CR, counted in the file's own code units;
  // a stray odd byte at the end of a UTF-16 file is no character and is dropped.
  const bool Wide = Text.IsUtf16();
  const std::size_t UnitSize = Wide ? 2 : 1;
  if (Wide) Bytes.remove_suffix(Bytes.size() % 2);
  const bool BigEndian = Text.FEncoding == TEncoding::Utf16BE;
  const auto UnitAt = [&](std::size_t i) -> char16_t {
    return Wide ? Utf16Unit(Bytes, i, BigEndian) : static_cast<unsigned char>(Bytes[i]);
  };
  bool InSection = false;
  std::size_t Start = 0;
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const char16_t Unit = UnitAt(i);
    if (Unit != '\r' && Unit != '\n') {
      i += UnitSize;
      continue;
    }
    std::string_view LineEnd = Unit == '\n' ? "\n" : "\r";
    std::size_t Next = i + UnitSize;
    if (Unit == '\r' && Next < Bytes.size() && UnitAt(Next) == '\n') {
      LineEnd = "\r\n";
      Next += UnitSize;
    }
    Text.AddLine(Bytes.substr(Start, i - Start), LineEnd, InSection);
    Start = i = Next;
  }
  if (Start < Bytes.size()) Text.AddLine(Bytes.substr(Start), "", InSection);
  return Text;
}

std::string TIniText::Decode(std::string_view Raw) const { return DecodeAs(FEncoding, Raw); }

// New text in a file without a byte-order mark is written as UTF-8: this
// program writes plain ASCII, which every 8-bit code page reads the same. A
// UTF-8 file gets no stray bytes, which would make the whole file read as ANSI.
std::string TIniText::Encode(std::string_view Text) const {
  switch (FEncoding) {
    case TEncoding::Utf16LE: return Utf8ToUtf16(Text, false);
    case TEncoding::Utf16BE: return Utf8ToUtf16(Text, true);
    case TEncoding::Utf8:
    case TEncoding::Utf8Bom: return platform::ReplaceInvalidUtf8(Text);
    case TEncoding::Ansi: break;
  }
  return std::string(Text);
}

void TIniText::AddLine(std::string_view Raw, std::string_view LineEnd, bool& InSection) {
  TLine Line;
  Line.Raw = std::string(Raw);
  Line.LineEnd = std::string(LineEnd);
  const std::string Decoded = Decode(Raw);
  const std::string_view Content = TrimBlanks(Decoded);
  if (Content.empty()) {
    Line.Kind = TKind::Blank;
  } else if (Content.front() == ';') {
    Line.Kind = TKind::Other;
  } else if (Content.size() >= 2 && Content.front() == '[' && Content.back() == ']') {
    Line.Kind = TKind::Section;
    Line.Name = std::string(TrimBlanks(Content.substr(1, Content.size() - 2)));
    InSection = true;
  } else if (const std::size_t Equals = Content.find('='); Equals != std::string_view::npos && InSection) {
    Line.Kind = TKind::Key;
    Line.Name = std::string(TrimBlanks(Content.substr(0, Equals)));
    Line.Value = std::string(TrimBlanks(Content.substr(Equals + 1)));
  } else {
    Line.Kind = TKind::Other;  // text without "=", or a key before the first section
  }
  FLines.push_back(std::move(Line));
}

std::string TIniText::Serialize() const {
  std::string Result;
  switch (FEncoding) {
    case TEncoding::Utf8Bom: Result = Utf8Bom; break;
    case TEncoding::Utf16LE: Result = Utf16LEBom; break;
    case TEncoding::Utf16BE: Result = Utf16BEBom; break;
    case TEncoding::Utf8:
    case TEncoding::Ansi: break;
  }
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    const TLine& Line = FLines[i];
    if (!Line.Changed) {
      Result += Line.Raw;
    } else if (Line.Kind == TKind::Section) {
      Result += Encode("[" + Line.Name + "]");
    } else if (Line.Kind == TKind::Key) {
      Result += Encode(Line.Name + "=" + Line.Value);
    }
    // A last line without a line end gets one when lines were added after it.
    const bool IsLast = i + 1 == FLines.size();
    Result += Encode(Line.LineEnd.empty() && !IsLast ? std::string_view(LineBreak) : std::string_view(Line.LineEnd));
  }
  return Result;
}

TIniText::TLine TIniText::NewLine(TKind Kind, std::string Name, std::string Value) {
  TLine Line;
  Line.Kind = Kind;
  Line.Name = std::move(Name);
  Line.Value = std::move(Value);
  Line.LineEnd = LineBreak;
  Line.Changed = true;
  return Line;
}

template <typename Visitor>
void TIniText::ForEachKey(const std::string& Section, Visitor&& Visit) const {
  bool InSection = false;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    const TLine& Line = FLines[i];
    if (Line.Kind == TKind::Section) {
      InSection = SameIniName(Line.Name, Section);
    } else if (Line.Kind == TKind::Key && InSection) {
      if (!Visit(i)) return;
    }
  }
}

const std::string* TIniText::Find(const std::string& Section, const std::string& Ident) const {
  const std::string* Result = nullptr;
  ForEachKey(Section, [&](std::size_t i) {
    if (SameIniName(FLines[i].Name, Ident)) Result = &FLines[i].Value;
    return Result == nullptr;
  });
  return Result;
}

std::vector<std::string> TIniText::KeyNames(const std::string& Section) const {
  std::vector<std::string> Names;
  ForEachKey(Section, [&](std::size_t i) {
    AppendUnique(Names, FLines[i].Name);
    return true;
  });
  return Names;
}

std::vector<std::string> TIniText::SectionNames() const {
  std::vector<std::string> Names;
  for (const TLine& Line : FLines) {
    if (Line.Kind == TKind::Section) AppendUnique(Names, Line.Name);
  }
  return Names;
}

// Changes the key where reads find it; a new key goes after the last key of the
// section's first occurrence, a new section to the end of the file.
bool TIniText::SetValue(const std::string& Section, const std::string& Ident, const std::string& Value) {
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  std::size_t InsertAt = None;
  bool InSection = false;
  bool InFirstOccurrence = false;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    TLine& Line = FLines[i];
    if (Line.Kind == TKind::Section) {
      InSection = SameIniName(Line.Name, Section);
      InFirstOccurrence = InSection && InsertAt == None;
      if (InFirstOccurrence) InsertAt = i + 1;
    } else if (Line.Kind == TKind::Key && InSection) {
      if (SameIniName(Line.Name, Ident)) {
        if (Line.Value == Value) return false;
        Line.Value = Value;
        Line.Changed = true;
        return true;
      }
      if (InFirstOccurrence) InsertAt = i + 1;
    }
  }
  const auto At = [&](std::size_t Index) { return FLines.begin() + static_cast<std::ptrdiff_t>(Index); };
  if (InsertAt != None) {
    FLines.insert(At(InsertAt), NewLine(TKind::Key, Ident, Value));
    return true;
  }
  if (!FLines.empty() && FLines.back().Kind != TKind::Blank) FLines.push_back(NewLine(TKind::Blank, "", ""));
  FLines.push_back(NewLine(TKind::Section, Section, ""));
  FLines.push_back(NewLine(TKind::Key, Ident, Value));
  return true;
}

// Every occurrence goes, each from its head to the next section's head.
bool TIniText::EraseSection(const std::string& Section) {
  const std::size_t Before = FLines.size();
  std::vector<TLine> Kept;
  Kept.reserve(FLines.size());
  bool Erasing = false;
  for (TLine& Line : FLines) {
    if (Line.Kind == TKind::Section) Erasing = SameIniName(Line.Name, Section);
    if (!Erasing) Kept.push_back(std::move(Line));
  }
  FLines = std::move(Kept);
  return FLines.size() != Before;
}

// Removes every occurrence of the key, so that no later duplicate shows through.
bool TIniText::DeleteKey(const std::string& Section, const std::string& Ident) {
  std::vector<bool> Doomed(FLines.size(), false);
  bool Found = false;
  ForEachKey(Section, [&](std::size_t i) {
    if (SameIniName(FLines[i].Name, Ident)) Doomed[i] = Found = true;
    return true;
  });
  if (!Found) return false;
  std::vector<TLine> Kept;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (!Doomed[i]) Kept.push_back(std::move(FLines[i]));
  }
  FLines = std::move(Kept);
  return true;
}

// --- TCustomIniFile ----------------------------------------------------------

TCustomIniFile::TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

int TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  int Result;
  return ParseIniInteger(ReadString(Section, Ident, ""), Result) ? Result : Default;
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(const std::string& Section) {
  std::vector<std::string> Keys;
  ReadSection(Section, Keys);
  return !Keys.empty();
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  std::vector<std::string> Keys;
  ReadSection(Section, Keys);
  for (const std::string& Key : Keys) {
    if (SameIniName(Key, Ident)) return true;
  }
  return false;
}

namespace {

// The first folder on the path to FileName that is a file instead, or empty.
std::string FileInThePath(const std::string& FileName) {
  platform::IFileSystem& Files = platform::FileSystem();
  std::string Folder = ExtractFilePath(FileName);
  // Up to the first folder that exists; a drive ("C:") ends the walk too.
  while (Folder.size() > 1 && (Folder.back() == PathDelim || Folder.back() == '/')) {
    Folder.pop_back();
    if (Files.IsDirectory(Folder)) break;
    if (Files.FileExists(Folder)) return Folder;
    Folder = ExtractFilePath(Folder);
  }
  return {};
}

// The file's bytes; a missing file reads as empty. False, with the reason in
// Problem, when something is there that cannot be read: its contents are
// unknown, and writing back what was read instead would lose them.
bool ReadIniBytes(const std::string& FileName, std::string& Bytes, std::string& Problem) {
  platform::IFileSystem& Files = platform::FileSystem();
  const std::uint32_t Error = Files.ReadFile(FileName, Bytes, MaxIniFileSize);
  if (Error == 0) return true;
  Bytes.clear();
  std::string Reason;
  if (Error == platform::FileTooLargeError) {
    Reason = "it is larger than " + std::to_string(MaxIniFileSize >> 20) + " MB, too large for a settings file";
  } else if (Files.IsDirectory(FileName)) {
    Reason = "it is a folder";
  } else if (Files.FileExists(FileName)) {
    Reason = platform::ReadFileErrorText(Error);
  } else if (const std::string File = FileInThePath(FileName); !File.empty()) {
    Reason = File + " is a file, not a folder";
  } else {
    return true;
  }
  Problem = Format(SIniFileReadError, FileName, Reason);
  return false;
}

bool ReadIniBytes(const std::string& FileName, std::string& Bytes) {
  std::string Problem;
  return ReadIniBytes(FileName, Bytes, Problem);
}

}  // namespace

std::string IniFileReadProblem(const std::string& FileName) {
  std::string Bytes;
  std::string Problem;
  ReadIniBytes(FileName, Bytes, Problem);
  return Problem;
}

// --- TMemIniFile -------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::string& FileName) : TCustomIniFile(FileName) {
  std::string Bytes;
  ReadIniBytes(FileName, Bytes, FReadProblem);
  FText = std::make_unique<TIniText>(TIniText::Parse(Bytes));
}

TMemIniFile::~TMemIniFile() = default;

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const std::string* Value = FText->Find(Section, Ident);
  return Value ? *Value : Default;
}

void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  FText->SetValue(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const std::string& Section, std::vector<std::string>& Strings) {
  Strings = FText->KeyNames(Section);
}

void TMemIniFile::ReadSections(std::vector<std::string>& Strings) { Strings = FText->SectionNames(); }

void TMemIniFile::EraseSection(const std::string& Section) { FText->EraseSection(Section); }

void TMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) { FText->DeleteKey(Section, Ident); }

void TMemIniFile::UpdateFile() {
  if (!FReadProblem.empty()) RaiseWriteError(FileName());
  if (platform::FileSystem().WriteFileAtomic(FileName(), FText->Serialize()) != 0) RaiseWriteError(FileName());
}

// --- TIniFile ----------------------------------------------------------------

TIniFile::TIniFile(const std::string& FileName) : TCustomIniFile(FileName) {}

TIniFile::~TIniFile() = default;

// A missing or unreadable file reads as empty, so every read gives its default.
TIniText TIniFile::Load() const {
  std::string Bytes;
  ReadIniBytes(FileName(), Bytes);
  return TIniText::Parse(Bytes);
}

// Loads, changes and writes back the whole file; a file that exists but cannot
// be read is never replaced.
template <typename Change>
void TIniFile::Update(Change&& Apply) {
  std::string Bytes;
  if (!ReadIniBytes(FileName(), Bytes)) RaiseWriteError(FileName());
  TIniText Text = TIniText::Parse(Bytes);
  if (!Apply(Text)) return;
  if (platform::FileSystem().WriteFileAtomic(FileName(), Text.Serialize()) != 0) RaiseWriteError(FileName());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const TIniText Text = Load();
  const std::string* Value = Text.Find(Section, Ident);
  return Value ? *Value : Default;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  Update([&](TIniText& Text) { return Text.SetValue(Section, Ident, Value); });
}

void TIniFile::ReadSection(const std::string& Section, std::vector<std::string>& Strings) {
  Strings = Load().KeyNames(Section);
}

void TIniFile::ReadSections(std::vector<std::string>& Strings) { Strings = Load().SectionNames(); }

void TIniFile::EraseSection(const std::string& Section) {
  Update([&](TIniText& Text) { return Text.EraseSection(Section); });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  Update([&](TIniText& Text) { return Text.DeleteKey(Section, Ident); });
}

}  // namespace qv

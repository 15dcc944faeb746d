/*
 * Parses the bytes of an INI file into a list of lines, each classed as blank, other, section
 * header or key, and keeps each line's raw bytes and line end. Reads walk that list and match
 * names with SameIniName. A section may occur more than once, and reads see the keys of every
 * occurrence. Writes edit Name and Value and set Changed. Serialize copies untouched lines byte
 * for byte and re-encodes only the changed ones, in the encoding found by Parse.
 */
#include "support/IniText.h"

#include <utility>

#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

// Blanks are every character up to the space, control characters included.
std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ') Text.remove_prefix(1);
  while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.remove_suffix(1);
  return Text;
}

// Decides whether SameIniName can use the ASCII comparison; any byte of 0x80 or above sends both
// names to the platform's case-insensitive comparison.
bool IsAscii(std::string_view Text) {
  for (const char c : Text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Keeps the first spelling in file order: "Size" and then "SIZE" give just "Size". The scan is
// linear per name, which is fine for small files.
void AppendUnique(std::vector<std::string>& Names, const std::string& Name) {
  for (const std::string& Present : Names) {
    if (SameIniName(Present, Name)) return;
  }
  Names.push_back(Name);
}

}  // namespace

bool SameIniName(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return SameAsciiText(a, b);
  return platform::CompareTextIgnoreCase(a, b) == 0;
}

TIniText TIniText::Parse(std::string_view Bytes) {
  TIniText Text;
  // TakeEncoding strips the byte-order mark from Bytes, so every offset below starts after it;
  // Serialize writes the mark back from FEncoding.
  Text.FEncoding = TakeEncoding(Bytes);

  // Lines end at CR LF, LF or a lone CR, counted in the file's own code units;
  // a stray odd byte at the end of a UTF-16 file is no character and is dropped.
  const bool Wide = IsUtf16(Text.FEncoding);
  const std::size_t UnitSize = Wide ? 2 : 1;
  // For example, 7 bytes left after the mark become 6, which is three whole units.
  if (Wide) Bytes.remove_suffix(Bytes.size() % 2);
  const bool BigEndian = Text.FEncoding == TTextEncoding::Utf16BE;
  // In 8-bit encodings each byte is one unit. UTF-8 multibyte sequences use only bytes of 0x80 or
  // above, so they never match CR or LF.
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
    // For "a\r\nb": the CR is at i=1 and the unit at Next=2 is LF, so LineEnd is "\r\n" and Next
    // becomes 3. Line "a" is added, and the walk resumes at "b".
    if (Unit == '\r' && Next < Bytes.size() && UnitAt(Next) == '\n') {
      LineEnd = "\r\n";
      Next += UnitSize;
    }
    Text.AddLine(Bytes.substr(Start, i - Start), LineEnd, InSection);
    Start = i = Next;
  }
  // Adds the last line when it has no line end. A file that ends with a line end adds no empty
  // line here.
  if (Start < Bytes.size()) Text.AddLine(Bytes.substr(Start), "", InSection);
  return Text;
}

std::string TIniText::Decode(std::string_view Raw) const { return DecodeAs(FEncoding, Raw); }

std::string TIniText::Encode(std::string_view Text) const { return EncodeAs(FEncoding, Text); }

void TIniText::AddLine(std::string_view Raw, std::string_view LineEnd, bool& InSection) {
  TLine Line;
  Line.Raw = std::string(Raw);
  Line.LineEnd = std::string(LineEnd);
  // Lines are classed by their decoded UTF-8 text, while Raw keeps the file's own bytes for
  // rewriting.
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
  std::string Result(ByteOrderMark(FEncoding));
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
    // The line end is encoded as well, so in UTF-16 it takes two bytes per unit.
    Result += Encode(Line.LineEnd.empty() && !IsLast ? std::string_view(LineBreak) : std::string_view(Line.LineEnd));
  }
  return Result;
}

// Raw stays empty and Changed is set, so Serialize builds the line from Name and Value. A new
// Blank line writes only its line end.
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
      // Every header resets InSection, so the keys of a later occurrence of the same section are
      // visited as well, in file order.
      InSection = SameIniName(Line.Name, Section);
    } else if (Line.Kind == TKind::Key && InSection) {
      if (!Visit(i)) return;
    }
  }
}

const std::string* TIniText::Find(const std::string& Section, const std::string& Ident) const {
  const std::string* Result = nullptr;
  ForEachKey(Section, [&](std::size_t i) {
    // The walk stops at the first match, so among duplicates the earliest key wins. SetValue
    // changes that same line.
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
      // InsertAt is None only until the first occurrence is found, so later occurrences never move
      // the insertion point.
      InFirstOccurrence = InSection && InsertAt == None;
      if (InFirstOccurrence) InsertAt = i + 1;
    } else if (Line.Kind == TKind::Key && InSection) {
      if (SameIniName(Line.Name, Ident)) {
        // An unchanged value reports false, and TIniFile::Update then skips writing the file.
        if (Line.Value == Value) return false;
        Line.Value = Value;
        Line.Changed = true;
        return true;
      }
      // For "[A]", "x=1", ";c", "[B]": InsertAt goes from 1 to 2, so a new key for A lands after
      // x=1 and before the comment.
      if (InFirstOccurrence) InsertAt = i + 1;
    }
  }
  const auto At = [&](std::size_t Index) { return FLines.begin() + static_cast<std::ptrdiff_t>(Index); };
  if (InsertAt != None) {
    FLines.insert(At(InsertAt), NewLine(TKind::Key, Ident, Value));
    return true;
  }
  // A new section is set off by one blank line, unless the text is empty or already ends with a
  // blank line.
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
    // Erasing switches on at a matching header and off at the next header with another name. Lines
    // before the first header are never erased.
    if (Line.Kind == TKind::Section) Erasing = SameIniName(Line.Name, Section);
    if (!Erasing) Kept.push_back(std::move(Line));
  }
  FLines = std::move(Kept);
  return FLines.size() != Before;
}

// Removes every occurrence of the key, so that no later duplicate shows through.
bool TIniText::DeleteKey(const std::string& Section, const std::string& Ident) {
  // Indexes are marked first and removed in one later pass, because erasing inside ForEachKey
  // would shift the indexes it still has to visit.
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

}  // namespace qv

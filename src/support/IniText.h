#pragma once
// The text model of one INI file, on which the INI file classes read and write.

#include <string>
#include <string_view>
#include <vector>

#include "support/TextEncoding.h"

namespace qv {

// Whether two section or key names are the same, without regard to case.
bool SameIniName(std::string_view a, std::string_view b);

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
  enum class TKind { Blank, Other, Section, Key };

  struct TLine {
    TKind Kind = TKind::Blank;
    std::string Name;
    std::string Value;
    std::string Raw;       // as stored in the file, without the line end
    std::string LineEnd;   // "\r\n", "\n", "\r", or empty for a last line without one
    bool Changed = false;  // Raw is stale; the line is written from Name and Value
  };

  std::string Decode(std::string_view Raw) const;
  std::string Encode(std::string_view Text) const;
  void AddLine(std::string_view Raw, std::string_view LineEnd, bool& InSection);
  static TLine NewLine(TKind Kind, std::string Name, std::string Value);
  // Calls Visit(index) for every key line of every occurrence of the section.
  template <typename Visitor>
  void ForEachKey(const std::string& Section, Visitor&& Visit) const;

  TTextEncoding FEncoding = TTextEncoding::Utf8;
  std::vector<TLine> FLines;
};

}  // namespace qv

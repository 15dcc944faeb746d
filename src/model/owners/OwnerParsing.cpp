#include "model/owners/OwnerParsing.h"

#include <bitset>

#include "model/HotkeyText.h"
#include "model/clsGroupListing.h"

namespace qv::owners {

bool ApplyXModifier(TDeclaredKeys& keys, std::string_view word) {
  switch (XModifierWord(word)) {
    case TModifierWord::Alt: keys.Modifiers.Include(mkAlt); return true;
    case TModifierWord::Ctrl: keys.Modifiers.Include(mkCtrl); return true;
    case TModifierWord::Shift: keys.Modifiers.Include(mkShift); return true;
    case TModifierWord::Win: keys.Modifiers.Include(mkWin); return true;
    case TModifierWord::Lock: return true;
    case TModifierWord::Untested:
      if (keys.Untested.empty()) keys.Untested = std::string(word);
      return true;
    case TModifierWord::Unknown: return false;
  }
  return false;
}

bool IsTestedKey(int virtualKey) {
  static const std::bitset<256> tested = [] {
    std::bitset<256> keys;
    for (TKeyGroup group : AllKeyGroups) {
      for (const int code : GroupListing().KeyList(group)) {
        if (code > 0 && code < 256) keys.set(static_cast<std::size_t>(code));
      }
    }
    return keys;
  }();
  return virtualKey > 0 && virtualKey < 256 && tested.test(static_cast<std::size_t>(virtualKey));
}

namespace {

// At most MaxProgramText bytes, cut before a character and marked with an ellipsis.
std::string ProgramText(const std::string& program) {
  if (program.size() <= MaxProgramText) return program;
  std::size_t end = MaxProgramText;
  while (end > 0 && (static_cast<unsigned char>(program[end]) & 0xC0u) == 0x80u) --end;
  return program.substr(0, end) + "\xE2\x80\xA6";
}

}  // namespace

void TReadingBuilder::Add(const TDeclaredKeys& keys, const std::string& written, const std::string& program,
                          const std::string& holder, int line) {
  if (!keys.Untested.empty()) {
    Note(line, written + ": " + keys.Untested + " is no modifier the probe tests; skipped");
    return;
  }
  if (!IsTestedKey(keys.VirtualKey)) {
    Note(line, written + ": the key is none of the keys the probe tests; skipped");
    return;
  }
  const std::size_t count = keys.AnyModifier ? AllModChords.size() : 1;
  if (FFull || FReading.Bindings.size() + count > MaxBindings) {
    if (!FFull) Note(line, "more combinations than the reader takes; this one and the rest are skipped");
    FFull = true;
    return;
  }
  TOwnerBinding binding;
  binding.KeyCode = keys.VirtualKey;
  binding.Source = FSource;
  binding.Program = ProgramText(program);
  binding.Holder = holder;
  binding.File = FFile;
  binding.Line = line;
  if (keys.AnyModifier) {
    for (const TModChord chord : AllModChords) {
      binding.Chord = chord;
      FReading.Bindings.push_back(binding);
    }
    return;
  }
  binding.Chord = ModKeysToModChord(keys.Modifiers);
  FReading.Bindings.push_back(std::move(binding));
}

void TReadingBuilder::Note(int line, const std::string& text) {
  if (FReading.Notes.size() > MaxNotes) return;
  const std::string where = FFile + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
  FReading.Notes.push_back(where + (FReading.Notes.size() < MaxNotes ? text : "more notes; they are left out"));
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

std::vector<std::string> SplitTrimmed(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(TrimView(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string CommandText(std::string_view command) {
  std::string text;
  bool blank = false;
  for (const char c : TrimView(command)) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !text.empty()) text += ' ';
    blank = false;
    text += c;
  }
  return text;
}

std::optional<TXmlElement> ParseXmlOrNote(const std::string& text, TReadingBuilder& builder) {
  try {
    return ParseXml(text);
  } catch (const EXmlError& e) {
    builder.Note(0, std::string("not read, the XML is broken: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace qv::owners

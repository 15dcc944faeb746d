#include "model/owners/OwnerParsing.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstdint>

#include "model/HotkeyText.h"
#include "model/clsGroupListing.h"
#include "model/owners/OwnerParsers.h"
#include "platform/KeyboardLayout.h"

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

namespace {

bool SameTextAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

TParsedKeys ParseGtkAccelerator(std::string_view accelerator) {
  TParsedKeys parsed;
  const std::string_view written = TrimView(accelerator);
  std::size_t at = 0;
  while (at < written.size() && written[at] == '<') {
    const std::size_t close = written.find('>', at);
    if (close == std::string_view::npos) {
      parsed.Problem = "a modifier without its closing bracket";
      return parsed;
    }
    std::string_view word = written.substr(at + 1, close - at - 1);
    // GTK's own spellings, in any case as GTK and marco take them; Primary is
    // Control everywhere but on a Mac.
    if (SameTextAscii(word, "Primary") || SameTextAscii(word, "Ctl")) word = "Control";
    if (SameTextAscii(word, "Shft")) word = "Shift";
    if (!SameTextAscii(word, "Release") && !ApplyXModifier(parsed.Keys, word)) {
      parsed.Problem = "\"" + std::string(word) + "\" is no modifier";
      return parsed;
    }
    at = close + 1;
  }
  const std::string_view key = written.substr(at);
  if (key.empty()) {
    parsed.Problem = "no key";
    return parsed;
  }
  parsed.Keys.VirtualKey = KeysymNameToVirtualKey(key);
  return parsed;
}

TParsedKeys ParseQtKeyCode(int code) {
  constexpr std::uint32_t shift = 0x02000000, control = 0x04000000, alt = 0x08000000, meta = 0x10000000,
                          keypad = 0x20000000, groupSwitch = 0x40000000, keyBits = 0x01FFFFFF;
  TParsedKeys parsed;
  const auto bits = static_cast<std::uint32_t>(code);
  if (bits & 0x80000000u) {
    parsed.Problem = "no key code";
    return parsed;
  }
  if (bits & shift) parsed.Keys.Modifiers.Include(mkShift);
  if (bits & control) parsed.Keys.Modifiers.Include(mkCtrl);
  if (bits & alt) parsed.Keys.Modifiers.Include(mkAlt);
  if (bits & meta) parsed.Keys.Modifiers.Include(mkWin);
  if (bits & groupSwitch) parsed.Keys.Untested = "GroupSwitch";
  const int key = static_cast<int>(bits & keyBits);
  if (key == 0) {
    parsed.Problem = "no key";
    return parsed;
  }
  parsed.Keys.VirtualKey = QtKeyToVirtualKey(key, (bits & keypad) != 0);
  return parsed;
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
  binding.Condition = ProgramText(FCondition);
  binding.Hooked = FHooked;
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
  // A source without files (a service) names itself.
  const std::string where =
      (FFile.empty() ? FSource : FFile + (line > 0 ? ":" + std::to_string(line) : std::string())) + ": ";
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

std::vector<TJoinedLine> JoinedLines(const std::string& text) {
  std::vector<std::string> lines = TextLines(text);
  std::vector<TJoinedLine> joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TJoinedLine line{std::move(lines[i]), static_cast<int>(i) + 1};
    while (!line.Text.empty() && line.Text.back() == '\\' && i + 1 < lines.size()) {
      line.Text.pop_back();
      line.Text += lines[++i];
    }
    joined.push_back(std::move(line));
  }
  return joined;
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

namespace qv {

TKeyCodeMap NativeKeyCodes() {
  return [](std::uint32_t keyCode) { return platform::KeyboardLayout().VirtualKeyOfKeyCode(keyCode); };
}

}  // namespace qv

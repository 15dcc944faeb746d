// sxhkdrc. A hotkey stands at the start of a line, its command on the
// indented line below; a line ending in a backslash goes on on the next one.
//   super + Return
//       urxvt
//   super + {_,shift + }{1-9}
//       bspc {desktop -f,node -d} '^{1-9}'
// A brace sequence stands for each of its elements in turn ("_" for none,
// "a-c" for a range of characters); several sequences multiply. The hotkey
// and the command are expanded alike and paired in order. "@" (on release),
// "~" (replayed) and "!" before a key still grab it. Chains of chords
// ("super + a ; b") are skipped.

#include <cctype>

#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;

constexpr std::size_t MaxExpansion = 4096;

// Every text the braces of `text` stand for; false when they do not pair up
// or stand for too many.
bool ExpandBraces(const std::string& text, std::vector<std::string>& out) {
  const std::size_t open = text.find('{');
  if (open == std::string::npos) {
    if (text.find('}') != std::string::npos) return false;
    if (out.size() >= MaxExpansion) return false;
    out.push_back(text);
    return true;
  }
  const std::size_t close = text.find('}', open);
  if (close == std::string::npos) return false;
  const std::string inner = text.substr(open + 1, close - open - 1);
  if (inner.find('{') != std::string::npos) return false;
  const std::string before = text.substr(0, open);
  const std::string after = text.substr(close + 1);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = inner.find(',', start);
    const std::string element = inner.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::string_view trimmed = owners::TrimView(element);
    const bool range = trimmed.size() == 3 && trimmed[1] == '-' &&
                       std::isalnum(static_cast<unsigned char>(trimmed[0])) &&
                       std::isalnum(static_cast<unsigned char>(trimmed[2])) && trimmed[0] <= trimmed[2];
    if (range) {
      for (char c = trimmed[0]; c <= trimmed[2]; ++c) {
        if (!ExpandBraces(before + c + after, out)) return false;
      }
    } else if (!ExpandBraces(before + (trimmed == "_" ? std::string() : element) + after, out)) {
      return false;
    }
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

std::string WithoutPrefixes(std::string part) {
  while (!part.empty() && (part.front() == '@' || part.front() == '~' || part.front() == '!')) part.erase(0, 1);
  return part;
}

void AddHotkey(const std::string& hotkey, const std::string& command, int line, owners::TReadingBuilder& builder) {
  const std::string written = owners::CommandText(hotkey);
  if (written.find(';') != std::string::npos || written.find(':') != std::string::npos) {
    builder.Note(line, written + ": a chain of chords; skipped");
    return;
  }
  const std::vector<std::string> parts = owners::SplitTrimmed(written, '+');
  TDeclaredKeys keys;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string part = WithoutPrefixes(parts[i]);
    if (part.empty()) {
      builder.Note(line, written + ": an empty part; skipped");
      return;
    }
    if (i + 1 < parts.size()) {
      if (part == "any") {
        keys.AnyModifier = true;
      } else if (!owners::ApplyXModifier(keys, part)) {
        builder.Note(line, written + ": \"" + part + "\" is no modifier; skipped");
        return;
      }
      continue;
    }
    if (part.rfind("button", 0) == 0) {
      builder.Note(line, written + ": a mouse button; skipped");
      return;
    }
    keys.VirtualKey = KeysymNameToVirtualKey(part);
  }
  builder.Add(keys, written, owners::CommandText(command), "sxhkd", line);
}

struct THotkeyBlock {
  std::string Hotkey;
  int Line = 0;
  std::string Command;
  bool HaveCommand = false;
};

void AddBlock(const THotkeyBlock& block, owners::TReadingBuilder& builder) {
  if (!block.HaveCommand) {
    builder.Note(block.Line, owners::CommandText(block.Hotkey) + ": a hotkey without a command; skipped");
    return;
  }
  std::vector<std::string> hotkeys;
  std::vector<std::string> commands;
  if (!ExpandBraces(block.Hotkey, hotkeys)) {
    builder.Note(block.Line, owners::CommandText(block.Hotkey) + ": braces that do not pair up; skipped");
    return;
  }
  if (!ExpandBraces(block.Command, commands) || commands.size() != hotkeys.size()) {
    commands.assign(hotkeys.size(), block.Command);
  }
  for (std::size_t i = 0; i < hotkeys.size(); ++i) AddHotkey(hotkeys[i], commands[i], block.Line, builder);
}

}  // namespace

TOwnerReading ParseSxhkdConfig(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder("sxhkd", file);
  const std::vector<std::string> lines = owners::TextLines(text);
  THotkeyBlock block;
  bool inBlock = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string line = lines[i];
    // A backslash at the end joins the next line.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
      line.pop_back();
      line += lines[++i];
    }
    if (owners::TrimView(line).empty() || line.front() == '#') continue;
    const bool indented = line.front() == ' ' || line.front() == '\t';
    if (!indented) {
      if (inBlock) AddBlock(block, builder);
      block = THotkeyBlock{line, number, {}, false};
      inBlock = true;
    } else if (inBlock && !block.HaveCommand) {
      block.Command = std::string(owners::TrimView(line));
      block.HaveCommand = true;
    } else if (!inBlock) {
      builder.Note(number, "a command without a hotkey; skipped");
    }
  }
  if (inBlock) AddBlock(block, builder);
  return builder.Take();
}

}  // namespace qv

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

using owners::ExpansionCost;
using owners::TDeclaredKeys;

constexpr std::size_t MaxExpansion = 4096;

enum class TExpansion { Done, Unpaired, TooLarge };

// The alternatives of one pair of braces: "_" for none, "a-c" for a range.
std::vector<std::string> Alternatives(const std::string& inner) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = inner.find(',', start);
    const std::string element = inner.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::string_view trimmed = owners::TrimView(element);
    const bool range = trimmed.size() == 3 && trimmed[1] == '-' &&
                       std::isalnum(static_cast<unsigned char>(trimmed[0])) &&
                       std::isalnum(static_cast<unsigned char>(trimmed[2])) && trimmed[0] <= trimmed[2];
    if (range) {
      for (char c = trimmed[0]; c <= trimmed[2]; ++c) result.emplace_back(1, c);
    } else {
      result.push_back(trimmed == "_" ? std::string() : element);
    }
    if (comma == std::string::npos) return result;
    start = comma + 1;
  }
}

// Every text the braces of `text` stand for, in order (the first braces vary
// slowest). Nothing is made when the braces do not pair up, or when the texts
// would be more than MaxExpansion or, each counted with its length and a
// fixed cost, more than `budget` bytes, which they use up otherwise. Made
// without recursion, as one line may hold any number of braces.
TExpansion ExpandBraces(const std::string& text, std::vector<std::string>& out, std::size_t& budget) {
  // The text as a row of choices; a piece outside braces is a choice of one.
  std::vector<std::vector<std::string>> choices;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = text.find('{', pos);
    std::string piece = text.substr(pos, open == std::string::npos ? open : open - pos);
    if (piece.find('}') != std::string::npos) return TExpansion::Unpaired;
    choices.push_back({std::move(piece)});
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) return TExpansion::Unpaired;
    const std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.find('{') != std::string::npos) return TExpansion::Unpaired;
    choices.push_back(Alternatives(inner));
    pos = close + 1;
  }
  // Their number, and their length all together: each alternative of a
  // choice appears in count / size of the texts.
  std::size_t count = 1;
  for (const auto& choice : choices) {
    count *= choice.size();
    if (count > MaxExpansion) return TExpansion::TooLarge;
  }
  std::size_t bytes = count * ExpansionCost;
  for (const auto& choice : choices) {
    for (const std::string& alternative : choice) bytes += alternative.size() * (count / choice.size());
    if (bytes > budget) return TExpansion::TooLarge;
  }
  budget -= bytes;
  std::vector<std::size_t> at(choices.size(), 0);
  for (std::size_t n = 0; n < count; ++n) {
    std::string expanded;
    for (std::size_t i = 0; i < choices.size(); ++i) expanded += choices[i][at[i]];
    out.push_back(std::move(expanded));
    for (std::size_t i = choices.size(); i-- > 0;) {
      if (++at[i] < choices[i].size()) break;
      at[i] = 0;
    }
  }
  return TExpansion::Done;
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

void AddBlock(const THotkeyBlock& block, std::size_t& budget, owners::TReadingBuilder& builder) {
  if (!block.HaveCommand) {
    builder.Note(block.Line, owners::CommandText(block.Hotkey) + ": a hotkey without a command; skipped");
    return;
  }
  const auto TooLarge = [&] {
    builder.Note(block.Line, owners::CommandText(block.Hotkey) +
                                 ": braces that stand for more hotkeys than the reader takes; skipped");
  };
  std::vector<std::string> hotkeys;
  switch (ExpandBraces(block.Hotkey, hotkeys, budget)) {
    case TExpansion::Done: break;
    case TExpansion::Unpaired:
      builder.Note(block.Line, owners::CommandText(block.Hotkey) + ": braces that do not pair up; skipped");
      return;
    case TExpansion::TooLarge: TooLarge(); return;
  }
  std::vector<std::string> commands;
  if (ExpandBraces(block.Command, commands, budget) != TExpansion::Done || commands.size() != hotkeys.size()) {
    // The command as written goes with every hotkey.
    const std::size_t bytes = hotkeys.size() * (block.Command.size() + ExpansionCost);
    if (bytes > budget) {
      TooLarge();
      return;
    }
    budget -= bytes;
    commands.assign(hotkeys.size(), block.Command);
  }
  for (std::size_t i = 0; i < hotkeys.size(); ++i) AddHotkey(hotkeys[i], commands[i], block.Line, builder);
}

}  // namespace

TOwnerReading ParseSxhkdConfig(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder("sxhkd", file);
  THotkeyBlock block;
  bool inBlock = false;
  std::size_t budget = owners::MaxExpandedText;
  // A backslash at the end joins the next line.
  for (const auto& [line, number] : owners::JoinedLines(text)) {
    if (owners::TrimView(line).empty() || line.front() == '#') continue;
    const bool indented = line.front() == ' ' || line.front() == '\t';
    if (!indented) {
      if (inBlock) AddBlock(block, budget, builder);
      block = THotkeyBlock{line, number, {}, false};
      inBlock = true;
    } else if (inBlock && !block.HaveCommand) {
      block.Command = std::string(owners::TrimView(line));
      block.HaveCommand = true;
    } else if (!inBlock) {
      builder.Note(number, "a command without a hotkey; skipped");
    }
  }
  if (inBlock) AddBlock(block, budget, builder);
  return builder.Take();
}

}  // namespace qv

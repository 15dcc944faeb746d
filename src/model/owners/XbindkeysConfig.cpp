// ~/.xbindkeysrc. A binding is a command line in double quotes followed by the
// line of its keys:
//   "xterm"
//     control+alt + t
//   "xterm -e top"
//     m:0x14 + c:28
// Keys are modifier names and a keysym joined by "+", or a modifier mask
// ("m:0x14", X's bits: Shift 0x1, Lock 0x2, Control 0x4, Mod1 0x8, Mod2 0x10,
// Mod3 0x20, Mod4 0x40, Mod5 0x80) and an X key code ("c:28"). "Release" makes
// the command run on release; the key is grabbed all the same.

#include <cstdlib>

#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;

constexpr const char* Holder = "xbindkeys";

bool ParseNumber(const std::string& text, int base, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, base);
  return end && *end == '\0' && value <= 0xFFFF;
}

// Applies a modifier mask; false when it is no number.
bool ApplyMask(TDeclaredKeys& keys, const std::string& text) {
  unsigned long mask = 0;
  if (!ParseNumber(text, 16, mask)) return false;
  if (mask & 0x1) keys.Modifiers.Include(mkShift);
  if (mask & 0x4) keys.Modifiers.Include(mkCtrl);
  if (mask & 0x8) keys.Modifiers.Include(mkAlt);
  if (mask & 0x40) keys.Modifiers.Include(mkWin);
  // Lock (0x2) and Mod2 (0x10, Num Lock) are ignored by xbindkeys itself.
  if (keys.Untested.empty()) {
    if (mask & 0x20) keys.Untested = "Mod3";
    if (mask & 0x80) keys.Untested = "Mod5";
    if (mask & ~0xFFul) keys.Untested = "m:" + text;
  }
  return true;
}

void ParseKeyLine(const std::string& line, int number, const std::string& command, const TKeyCodeMap& keyCodes,
                  owners::TReadingBuilder& builder) {
  const std::string written = std::string(owners::TrimView(line));
  const std::vector<std::string> parts = owners::SplitTrimmed(written, '+');
  TDeclaredKeys keys;
  bool haveKey = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.empty()) {
      builder.Note(number, written + ": an empty part; skipped");
      return;
    }
    if (part.rfind("m:", 0) == 0) {
      if (!ApplyMask(keys, part.substr(2))) {
        builder.Note(number, written + ": \"" + part + "\" is no modifier mask; skipped");
        return;
      }
      continue;
    }
    if (part.rfind("b:", 0) == 0) {
      builder.Note(number, written + ": a mouse button; skipped");
      return;
    }
    if (part.rfind("c:", 0) == 0 && last) {
      unsigned long code = 0;
      if (!ParseNumber(part.substr(2), 10, code)) {
        builder.Note(number, written + ": \"" + part + "\" is no key code; skipped");
        return;
      }
      keys.VirtualKey = keyCodes ? keyCodes(static_cast<std::uint32_t>(code)) : 0;
      if (keys.VirtualKey == 0) {
        builder.Note(number, written + ": key code " + part.substr(2) + " is not on this keyboard's map; skipped");
        return;
      }
      haveKey = true;
      continue;
    }
    if (!last) {
      if (part == "Release" || part == "release") continue;
      if (!owners::ApplyXModifier(keys, part)) {
        builder.Note(number, written + ": \"" + part + "\" is no modifier; skipped");
        return;
      }
      continue;
    }
    keys.VirtualKey = KeysymNameToVirtualKey(part);
    haveKey = true;
  }
  if (!haveKey) {
    builder.Note(number, written + ": no key; skipped");
    return;
  }
  builder.Add(keys, written, command, Holder, number);
}

}  // namespace

TOwnerReading ParseXbindkeysConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes) {
  owners::TReadingBuilder builder("xbindkeys", file);
  const std::vector<std::string> lines = owners::TextLines(text);
  bool haveCommand = false;
  std::string command;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = owners::TrimView(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '"') {
      const std::size_t close = line.rfind('"');
      if (close == 0) {
        builder.Note(number, "a command without its closing quote; skipped");
        haveCommand = false;
        continue;
      }
      command = owners::CommandText(line.substr(1, close - 1));
      haveCommand = true;
      continue;
    }
    if (!haveCommand) {
      // Settings such as "keystate_numlock = enable" stand alone.
      if (line.find('=') == std::string_view::npos) builder.Note(number, "keys without a command before them; skipped");
      continue;
    }
    ParseKeyLine(std::string(line), number, command, keyCodes, builder);
    haveCommand = false;
  }
  return builder.Take();
}

}  // namespace qv

// KDE's kglobalshortcutsrc, one group per component:
//   [kwin]
//   _k_friendly_name=KWin
//   Window Close=Alt+F4,Alt+F4,Close Window
//   Expose=Ctrl+F9\tMeta+W,Ctrl+F9,Toggle Present Windows
//   [services][org.kde.konsole.desktop]
//   _launch=Ctrl+Alt+T
// The value's fields (active shortcuts, default shortcuts, the action's name)
// are separated by commas; the active field lists its shortcuts separated by a
// tab, which the file writes as "\t". "none" is no shortcut. Shortcuts are in
// Qt's words: Meta is the Windows key, "Num+" marks a keypad key.

#include <map>

#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;

// The fields of a value, split at commas that are not escaped, with the
// escapes of the file resolved.
std::vector<std::string> Fields(std::string_view value) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      fields.back() += next == 't' ? '\t' : next == 's' ? ' ' : next == 'n' ? '\n' : next;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

struct TEntry {
  std::string Action;
  std::string Active;
  std::string Name;
  int Line = 0;
};

struct TGroup {
  std::string Name;
  std::string FriendlyName;
  std::vector<TEntry> Entries;
};

void AddShortcut(const std::string& shortcut, const std::string& program, int line, owners::TReadingBuilder& builder) {
  std::vector<std::string> parts = owners::SplitTrimmed(shortcut, '+');
  // "Ctrl++": the key is the plus sign itself.
  if (parts.size() >= 2 && parts.back().empty() && parts[parts.size() - 2].empty()) {
    parts.pop_back();
    parts.back() = "+";
  }
  TDeclaredKeys keys;
  bool keypad = false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& word = parts[i];
    if (word == "Meta" || word == "meta") {
      keys.Modifiers.Include(mkWin);
    } else if (word == "Num" || word == "num") {
      keypad = true;
    } else if (word == "Ctrl" || word == "Alt" || word == "Shift" || word == "ctrl" || word == "alt" ||
               word == "shift") {
      owners::ApplyXModifier(keys, word);
    } else {
      builder.Note(line, shortcut + ": \"" + word + "\" is no modifier; skipped");
      return;
    }
  }
  keys.VirtualKey = QtKeyNameToVirtualKey(parts.back(), keypad);
  builder.Add(keys, shortcut, program, "kglobalaccel", line);
}

void AddGroup(const TGroup& group, owners::TReadingBuilder& builder) {
  const std::string component = group.FriendlyName.empty() ? group.Name : group.FriendlyName;
  for (const TEntry& entry : group.Entries) {
    const std::string action = entry.Name.empty() ? entry.Action : entry.Name;
    const std::string program = action == component || action == "_launch" ? component : component + ": " + action;
    for (const std::string& shortcut : owners::SplitTrimmed(entry.Active, '\t')) {
      if (shortcut.empty() || shortcut == "none") continue;
      AddShortcut(shortcut, program, entry.Line, builder);
    }
  }
}

}  // namespace

TOwnerReading ParseKdeShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder("KDE", file);
  const std::vector<std::string> lines = owners::TextLines(text);
  TGroup group;
  bool inGroup = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = owners::TrimView(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) {
        builder.Note(number, "a group name without its closing bracket; the group is skipped");
        if (inGroup) AddGroup(group, builder);
        inGroup = false;
        continue;
      }
      if (inGroup) AddGroup(group, builder);
      // "[services][org.kde.konsole.desktop]": the innermost group names the component.
      const std::size_t open = line.rfind('[', close);
      group = TGroup{std::string(line.substr(open + 1, close - open - 1)), {}, {}};
      // "[$Version]" and the like are the file's own bookkeeping.
      inGroup = !group.Name.empty() && group.Name.front() != '$';
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      builder.Note(number, "a line that is no entry; skipped");
      continue;
    }
    if (!inGroup) continue;
    std::string key(owners::TrimView(line.substr(0, equals)));
    // "Name[$i]": the markers of immutable entries.
    if (const std::size_t marker = key.find("[$"); marker != std::string::npos) key.erase(marker);
    const std::vector<std::string> fields = Fields(owners::TrimView(line.substr(equals + 1)));
    if (key == "_k_friendly_name") {
      group.FriendlyName = fields[0];
      continue;
    }
    if (key.rfind("_k_", 0) == 0) continue;
    group.Entries.push_back({key, fields[0], fields.size() > 2 ? fields[2] : std::string(), number});
  }
  if (inGroup) AddGroup(group, builder);
  return builder.Take();
}

}  // namespace qv

// KWin's modifier-only shortcuts: the [ModifierOnlyShortcuts] group of kwinrc
// (a KConfig file), one entry per modifier (Meta, Alt, Control, Shift), each
// a list of the D-Bus call to make when that modifier is pressed and released
// alone: service, object, interface, method, then the arguments.
//   [ModifierOnlyShortcuts]
//   Meta=org.kde.kglobalaccel,/component/kwin,org.kde.kglobalaccel.Component,invokeShortcut,Overview
//   Alt=
// An entry of fewer than four items (Alt= above) binds nothing. Meta calls
// Plasma's launcher unless an entry says otherwise. These are not in KDE's
// shortcut service, and KWin keeps them to itself.

#include <array>
#include <optional>

#include "model/owners/OwnerParsing.h"
#include "model/owners/WaylandParsers.h"

namespace qv {

namespace {

constexpr const char* KwinHolder = "kwin_wayland";
constexpr const char* Group = "ModifierOnlyShortcuts";

struct TModifierKeys {
  const char* Entry;
  int LeftKey;
  int RightKey;
};

// Each modifier's keys by their virtual-key codes: LWin and RWin for Meta.
constexpr std::array<TModifierKeys, 4> Modifiers = {{
    {"Meta", 0x5B, 0x5C},
    {"Alt", 0xA4, 0xA5},
    {"Control", 0xA2, 0xA3},
    {"Shift", 0xA0, 0xA1},
}};

const std::vector<std::string> DefaultMeta = {"org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell",
                                              "activateLauncherMenu"};

struct TEntry {
  std::vector<std::string> Call;
  std::string File;
  int Line = 0;
};

// A KConfig value as a list: items at unescaped commas, escapes undone.
std::vector<std::string> ListOf(std::string_view value) {
  std::vector<std::string> items;
  if (value.empty()) return items;
  std::string item;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == ',') {
      items.push_back(std::move(item));
      item.clear();
    } else if (c == '\\' && i + 1 < value.size()) {
      const char escaped = value[++i];
      item += escaped == 's' ? ' ' : escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    } else {
      item += c;
    }
  }
  items.push_back(std::move(item));
  return items;
}

// The group's entries of one file into the entries found so far.
void ReadFile(const TConfigText& file, std::array<std::optional<TEntry>, 4>& entries) {
  bool inGroup = false;
  const std::vector<std::string> lines = owners::TextLines(file.Text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = owners::TrimView(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // "[Group]", maybe with "[$i]" after it.
      const std::size_t close = line.find(']');
      inGroup = close != std::string_view::npos && line.substr(1, close - 1) == Group &&
                (close + 1 == line.size() || line[close + 1] == '[');
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    std::string_view key = owners::TrimView(line.substr(0, equals));
    // "Meta[$i]": the entry with its flags.
    if (const std::size_t bracket = key.find('['); bracket != std::string_view::npos) key = key.substr(0, bracket);
    for (std::size_t m = 0; m < Modifiers.size(); ++m) {
      if (key == Modifiers[m].Entry) {
        entries[m] = TEntry{ListOf(owners::TrimView(line.substr(equals + 1))), file.Path, static_cast<int>(i) + 1};
      }
    }
  }
}

// "invokeShortcut Overview (org.kde.kglobalaccel)", cut before a character
// after MaxProgramText bytes as the readers' texts are.
std::string CallText(const std::vector<std::string>& call) {
  std::string text = call[3];
  for (std::size_t i = 4; i < call.size(); ++i) text += " " + call[i];
  text = owners::CommandText(text) + " (" + call[0] + ")";
  if (text.size() <= owners::MaxProgramText) return text;
  std::size_t end = owners::MaxProgramText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
  return text.substr(0, end) + "\xE2\x80\xA6";
}

}  // namespace

TOwnerReading ReadKwinModifierOnlyShortcuts(const std::vector<TConfigText>& files) {
  std::array<std::optional<TEntry>, 4> entries;
  for (const TConfigText& file : files) ReadFile(file, entries);
  if (!entries[0]) entries[0] = TEntry{DefaultMeta, "", 0};
  TOwnerReading reading;
  for (std::size_t m = 0; m < Modifiers.size(); ++m) {
    if (!entries[m] || entries[m]->Call.size() < 4) continue;
    // Modifier keys alone are no combination of the probe's, and no builder takes them.
    for (const int key : {Modifiers[m].LeftKey, Modifiers[m].RightKey}) {
      TOwnerBinding binding;
      binding.Chord = mcNone;
      binding.KeyCode = key;
      binding.Source = KwinModifierOnlySource;
      binding.Program = CallText(entries[m]->Call);
      binding.Holder = KwinHolder;
      binding.File = entries[m]->File;
      binding.Line = entries[m]->Line;
      reading.Bindings.push_back(std::move(binding));
    }
  }
  return reading;
}

TOwnerReading ParseKwinModifierOnlyShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  return ReadKwinModifierOnlyShortcuts({{file, text}});
}

}  // namespace qv

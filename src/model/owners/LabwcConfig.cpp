// labwc's rc.xml: the keybinds of the keyboard section, as in Openbox
// (OpenboxConfig.cpp), with labwc's modifiers: S Shift, C Control, A or Mod1
// Alt, W or Mod4 Super, M or Mod5 Meta, H or Mod3 Hyper (case matters).
//   <keyboard>
//     <default />
//     <keybind key="W-Return"><action name="Execute" command="foot" /></keybind>
//     <keybind key="A-F4"><action name="None" /></keybind>
//   </keyboard>
// labwc adds its default bindings where <default /> stands, and when no
// keybind is written at all (no file, an empty or broken file included). A
// later keybind of the same key replaces an earlier one, and one whose only
// action is "None" removes the key's binding.

#include <algorithm>
#include <map>
#include <tuple>

#include "model/HotkeyText.h"
#include "model/owners/ConfigKeyNames.h"
#include "model/owners/MiniXml.h"
#include "model/owners/OpenboxKeybinds.h"
#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/WaylandParsers.h"
#include "platform/Text.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;
using owners::TOpenboxKeybind;
using owners::TXmlElement;

constexpr const char* LabwcHolder = "labwc";

bool ApplyLabwcModifier(TDeclaredKeys& keys, const std::string& word) {
  if (word == "S") return owners::ApplyXModifier(keys, "Shift");
  if (word == "C") return owners::ApplyXModifier(keys, "Control");
  if (word == "A" || word == "Mod1") return owners::ApplyXModifier(keys, "Alt");
  if (word == "W" || word == "Mod4") return owners::ApplyXModifier(keys, "Super");
  if (word == "M" || word == "Mod5") return owners::ApplyXModifier(keys, "Mod5");
  if (word == "H" || word == "Mod3") return owners::ApplyXModifier(keys, "Mod3");
  return false;
}

struct TDefaultBinding {
  TModChord Chord;
  int KeyCode;
  const char* What;
};

// labwc's default bindings, as its manual lists them (labwc-config(5),
// "<keyboard><default />"); the brightness keys it also binds are none that
// the probe tests.
constexpr TDefaultBinding DefaultBindings[] = {
    {mcAlt, 0x09, "NextWindow"},
    {mcAltShift, 0x09, "PreviousWindow"},
    {mcWin, 0x0D, "lab-sensible-terminal"},
    {mcAlt, 0x73, "Close"},
    {mcWin, 'A', "ToggleMaximize"},
    {mcWin, 'D', "ToggleShowDesktop"},
    {mcWin, 0x25, "SnapToEdge left"},
    {mcWin, 0x27, "SnapToEdge right"},
    {mcWin, 0x26, "SnapToEdge up"},
    {mcWin, 0x28, "SnapToEdge down"},
    {mcAlt, 0x20, "ShowMenu client-menu"},
    {mcNone, 0xAE, "pactl set-sink-volume @DEFAULT_SINK@ -5%"},
    {mcNone, 0xAF, "pactl set-sink-volume @DEFAULT_SINK@ +5%"},
    {mcNone, 0xAD, "pactl set-sink-mute @DEFAULT_SINK@ toggle"},
};

// A keybind of the file, or one of the defaults (Default set, no line).
struct TEntry {
  TOpenboxKeybind Keybind;
  TModChord Chord = mcNone;
  const TDefaultBinding* Default = nullptr;
};

void AddDefaults(std::vector<TEntry>& entries) {
  for (const TDefaultBinding& binding : DefaultBindings) {
    TEntry entry;
    entry.Chord = binding.Chord;
    entry.Keybind.Keys.VirtualKey = binding.KeyCode;
    entry.Default = &binding;
    entries.push_back(std::move(entry));
  }
}

// The same key to labwc: the same modifiers and the same key.
std::tuple<int, std::string, int, std::string> KeyOf(const TEntry& entry) {
  const int key = entry.Keybind.Keys.VirtualKey;
  return {entry.Chord, entry.Keybind.Keys.Untested, key,
          key != 0 ? std::string() : platform::LowerCase(entry.Keybind.KeyName)};
}

}  // namespace

TOwnerReading ParseLabwcConfig(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder(LabwcSource, file);
  std::vector<TEntry> entries;
  const owners::TOpenboxDialect dialect{ApplyLabwcModifier, true};
  // An empty file is skipped as if it were not there.
  const std::optional<TXmlElement> parsed =
      owners::TrimView(text).empty() ? std::nullopt : owners::ParseXmlOrNote(text, builder);
  if (parsed) {
    for (const TXmlElement& section : parsed->Children) {
      if (section.Name != "keyboard") continue;
      for (const TXmlElement& child : section.Children) {
        if (child.Name == "default") AddDefaults(entries);
        if (child.Name != "keybind") continue;
        TEntry entry;
        entry.Keybind = owners::ReadOpenboxKeybind(child, dialect);
        entry.Chord = ModKeysToModChord(entry.Keybind.Keys.Modifiers);
        entries.push_back(std::move(entry));
      }
    }
  }
  // Keybinds that labwc could not read do not count.
  if (std::none_of(entries.begin(), entries.end(), [](const TEntry& entry) { return entry.Keybind.Problem.empty(); }))
    AddDefaults(entries);

  std::map<std::tuple<int, std::string, int, std::string>, std::size_t> last;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Keybind.Problem.empty()) last[KeyOf(entries[i])] = i;
  }
  owners::TReadingBuilder defaults(LabwcDefaultsSource, "");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TEntry& entry = entries[i];
    if (!entry.Keybind.Problem.empty()) {
      builder.Note(entry.Keybind.Line, entry.Keybind.Problem);
      continue;
    }
    if (last[KeyOf(entry)] != i) continue;
    if (entry.Default) {
      TDeclaredKeys keys;
      keys.Modifiers = ModChordToModKeys(entry.Chord);
      keys.VirtualKey = entry.Default->KeyCode;
      defaults.Add(keys, entry.Default->What, entry.Default->What, LabwcHolder, 0);
    } else if (entry.Keybind.NoAction) {
      // "None": the key is unbound.
    } else {
      builder.Add(entry.Keybind.Keys, entry.Keybind.Written, entry.Keybind.Program, LabwcHolder, entry.Keybind.Line);
    }
  }
  TOwnerReading reading = builder.Take();
  TOwnerReading fromDefaults = defaults.Take();
  std::move(fromDefaults.Bindings.begin(), fromDefaults.Bindings.end(), std::back_inserter(reading.Bindings));
  return reading;
}

}  // namespace qv

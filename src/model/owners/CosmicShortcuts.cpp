// COSMIC's shortcuts, as its settings keep them (com.system76.CosmicSettings.
// Shortcuts, version 1): a RON map (RonDocument.h) of bindings to actions,
// the defaults in a file "defaults", the user's own in a file "custom".
//   {
//       (modifiers: [Super], key: "t"): System(Terminal),
//       (modifiers: [Super, Shift], key: "q", description: Some("Quit")): Close,
//       (modifiers: [Ctrl, Alt], keycode: 36): Spawn("foot"),
//       (modifiers: [Alt], key: "F4"): Disable,
//   }
// Modifiers are Ctrl, Alt, Shift and Super; the key is an XKB key name, or
// the key code an X key code. A binding of the custom file replaces the
// defaults' binding of the same keys, and Disable removes it. A binding of a
// modifier alone (Super opens the launcher) holds no combination.

#include <map>
#include <tuple>

#include "model/HotkeyText.h"
#include "model/owners/ConfigKeyNames.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/RonDocument.h"
#include "model/owners/WaylandParsers.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;
using owners::TRonValue;

constexpr const char* CosmicHolder = "cosmic-comp";

struct TShortcut {
  TDeclaredKeys Keys;
  std::string Written;  // the binding as COSMIC's settings show it: "Super+Shift+q"
  std::string KeyName;
  std::uint32_t KeyCode = 0;
  std::string Program;
  bool Disable = false;
  std::size_t File = 0;
  int Line = 0;
};

// A value that may be written plainly or as Some(value).
const TRonValue* Unwrapped(const TRonValue* value) {
  if (value && value->Kind == TRonValue::TKind::Tuple && value->Text == "Some" && value->Items.size() == 1)
    return &value->Items.front();
  return value;
}

// The action as written, without blanks: "System(Terminal)", "Workspace(1)".
std::string ActionText(const TRonValue& action) {
  switch (action.Kind) {
    case TRonValue::TKind::String: return action.Text;
    case TRonValue::TKind::Word: return action.Text;
    case TRonValue::TKind::Tuple: {
      std::string text = action.Text + "(";
      for (std::size_t i = 0; i < action.Items.size(); ++i) text += (i ? ", " : "") + ActionText(action.Items[i]);
      return text + ")";
    }
    default: return action.Text;
  }
}

std::string ProgramOf(const TRonValue& action, const std::string& description) {
  if (!description.empty()) return description;
  if (action.Kind == TRonValue::TKind::Tuple && action.Text == "Spawn" && action.Items.size() == 1 &&
      action.Items.front().Kind == TRonValue::TKind::String)
    return owners::CommandText(action.Items.front().Text);
  return ActionText(action);
}

// The binding, or a problem in words.
std::string ReadBinding(const TRonValue& binding, TShortcut& shortcut) {
  if (binding.Kind != TRonValue::TKind::Struct) return "no binding";
  const TRonValue* modifiers = binding.Field("modifiers");
  if (!modifiers || modifiers->Kind != TRonValue::TKind::List) return "a binding without its modifiers";
  for (const TRonValue& modifier : modifiers->Items) {
    if (modifier.Kind != TRonValue::TKind::Word) return "a modifier that is no name";
    if (modifier.Text == "Super") {
      shortcut.Keys.Modifiers.Include(mkWin);
    } else if (modifier.Text == "Ctrl") {
      shortcut.Keys.Modifiers.Include(mkCtrl);
    } else if (modifier.Text == "Alt") {
      shortcut.Keys.Modifiers.Include(mkAlt);
    } else if (modifier.Text == "Shift") {
      shortcut.Keys.Modifiers.Include(mkShift);
    } else {
      return "\"" + modifier.Text + "\" is no modifier";
    }
    shortcut.Written += modifier.Text + "+";
  }
  const TRonValue* key = Unwrapped(binding.Field("key"));
  const TRonValue* keyCode = Unwrapped(binding.Field("keycode"));
  if (key && key->Kind == TRonValue::TKind::String && key->Text != "None") {
    shortcut.KeyName = key->Text;
    shortcut.Written += key->Text;
  } else if (keyCode && keyCode->Kind == TRonValue::TKind::Word) {
    std::uint64_t code = 0;
    for (const char c : keyCode->Text) {
      if (c < '0' || c > '9' || code > 0xFFFFFFFFu) return "key code " + keyCode->Text + " is no number";
      code = code * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (code == 0 || code > 0xFFFFFFFFu) return "key code " + keyCode->Text + " is no number";
    shortcut.KeyCode = static_cast<std::uint32_t>(code);
    shortcut.Written += "key code " + keyCode->Text;
  } else if (!shortcut.Written.empty()) {
    shortcut.Written.pop_back();
  }
  return {};
}

// The same keys to COSMIC: the same modifiers and the same key.
std::tuple<int, int, std::string, std::uint32_t> KeysOf(const TShortcut& shortcut) {
  return {ModKeysToModChord(shortcut.Keys.Modifiers), shortcut.Keys.VirtualKey,
          shortcut.Keys.VirtualKey != 0 ? std::string() : shortcut.KeyName, shortcut.KeyCode};
}

}  // namespace

TOwnerReading ReadCosmicShortcuts(const std::vector<TConfigText>& files, const TKeyCodeMap& keyCodes) {
  std::vector<owners::TReadingBuilder> builders;
  std::vector<TShortcut> shortcuts;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const TConfigText& file = files[index];
    builders.emplace_back(CosmicSource, file.Path);
    owners::TReadingBuilder& builder = builders.back();
    const owners::TRonDocument document = owners::ParseRon(file.Text);
    if (!document.Error.empty()) {
      builder.Note(document.ErrorLine, "not read, the RON is broken: " + document.Error);
      continue;
    }
    if (document.Value.Kind != TRonValue::TKind::Map) {
      builder.Note(0, "not read: no map of bindings to actions");
      continue;
    }
    for (const owners::TRonEntry& entry : document.Value.Entries) {
      const TRonValue& binding = entry.Key;
      const TRonValue& action = entry.Value;
      if (shortcuts.size() >= owners::MaxBindings) break;
      TShortcut shortcut;
      shortcut.File = index;
      shortcut.Line = binding.Line;
      const std::string problem = ReadBinding(binding, shortcut);
      if (!problem.empty()) {
        builder.Note(shortcut.Line, problem + "; skipped");
        continue;
      }
      if (shortcut.KeyName.empty() && shortcut.KeyCode == 0) {
        builder.Note(shortcut.Line, shortcut.Written + ": a modifier alone; skipped");
        continue;
      }
      if (shortcut.KeyCode != 0) {
        shortcut.Keys.VirtualKey = keyCodes ? keyCodes(shortcut.KeyCode) : 0;
        if (shortcut.Keys.VirtualKey == 0) {
          builder.Note(shortcut.Line, shortcut.Written + ": key code " + std::to_string(shortcut.KeyCode) +
                                          " is not on this keyboard's map; skipped");
          continue;
        }
      } else {
        shortcut.Keys.VirtualKey = KeysymNameToVirtualKey(shortcut.KeyName);
      }
      const TRonValue* description = Unwrapped(binding.Field("description"));
      shortcut.Disable = action.Kind == TRonValue::TKind::Word && action.Text == "Disable";
      shortcut.Program = ProgramOf(
          action, description && description->Kind == TRonValue::TKind::String ? description->Text : std::string());
      shortcuts.push_back(std::move(shortcut));
    }
  }
  std::map<std::tuple<int, int, std::string, std::uint32_t>, std::size_t> last;
  for (std::size_t i = 0; i < shortcuts.size(); ++i) last[KeysOf(shortcuts[i])] = i;
  for (std::size_t i = 0; i < shortcuts.size(); ++i) {
    const TShortcut& shortcut = shortcuts[i];
    if (last[KeysOf(shortcut)] != i || shortcut.Disable) continue;
    builders[shortcut.File].Add(shortcut.Keys, shortcut.Written, shortcut.Program, CosmicHolder, shortcut.Line);
  }
  TOwnerReading reading;
  for (owners::TReadingBuilder& builder : builders) {
    TOwnerReading part = builder.Take();
    std::move(part.Bindings.begin(), part.Bindings.end(), std::back_inserter(reading.Bindings));
    std::move(part.Notes.begin(), part.Notes.end(), std::back_inserter(reading.Notes));
  }
  return reading;
}

TOwnerReading ParseCosmicShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes) {
  return ReadCosmicShortcuts({{file, text}}, keyCodes);
}

}  // namespace qv

// Openbox's rc.xml: the keybind elements of the keyboard section.
//   <keybind key="W-e"><action name="Execute"><command>thunar</command></action></keybind>
//   <keybind key="C-A-Left"><action name="GoToDesktop"><to>left</to></action></keybind>
// A key is modifier letters and a keysym joined by "-": S Shift, C Control,
// A Alt, W Super, M Meta (taken for Alt, where the usual keymaps put it),
// H Hyper, Mod1 to Mod5. A keybind inside a keybind makes a chain of keys;
// chains are skipped.

#include "model/owners/MiniXml.h"
#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;
using owners::TXmlElement;

bool ApplyOpenboxModifier(TDeclaredKeys& keys, const std::string& word) {
  if (word == "S") return owners::ApplyXModifier(keys, "Shift");
  if (word == "C") return owners::ApplyXModifier(keys, "Control");
  if (word == "A" || word == "M") return owners::ApplyXModifier(keys, "Alt");
  if (word == "W") return owners::ApplyXModifier(keys, "Super");
  if (word == "H") return owners::ApplyXModifier(keys, "Hyper");
  if (word.size() == 4 && word.rfind("Mod", 0) == 0) return owners::ApplyXModifier(keys, word);
  return false;
}

// What the keybind does: the commands it runs, else the names of its actions.
std::string ProgramOf(const TXmlElement& keybind) {
  std::string program;
  for (const TXmlElement& action : keybind.Children) {
    if (action.Name != "action") continue;
    const std::string* name = action.Attribute("name");
    std::string what = name ? *name : std::string();
    if (what == "Execute") {
      for (const char* child : {"command", "execute"}) {
        if (const TXmlElement* command = action.Child(child)) {
          what = owners::CommandText(command->Text);
          break;
        }
      }
    }
    if (what.empty()) continue;
    program += (program.empty() ? "" : "; ") + what;
  }
  return program;
}

void AddKeybind(const TXmlElement& keybind, owners::TReadingBuilder& builder) {
  const std::string* key = keybind.Attribute("key");
  if (!key || owners::TrimView(*key).empty()) {
    builder.Note(keybind.Line, "a keybind without a key; skipped");
    return;
  }
  const std::string written(owners::TrimView(*key));
  if (keybind.Child("keybind") || written.find(' ') != std::string::npos) {
    builder.Note(keybind.Line, written + ": a chain of keys; skipped");
    return;
  }
  const std::vector<std::string> parts = owners::SplitTrimmed(written, '-');
  TDeclaredKeys keys;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!ApplyOpenboxModifier(keys, parts[i])) {
      builder.Note(keybind.Line, written + ": \"" + parts[i] + "\" is no modifier; skipped");
      return;
    }
  }
  keys.VirtualKey = KeysymNameToVirtualKey(parts.back());
  builder.Add(keys, written, ProgramOf(keybind), "openbox", keybind.Line);
}

}  // namespace

TOwnerReading ParseOpenboxConfig(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder("Openbox", file);
  const std::optional<TXmlElement> parsed = owners::ParseXmlOrNote(text, builder);
  if (!parsed) return builder.Take();
  const TXmlElement& root = *parsed;
  for (const TXmlElement& section : root.Children) {
    if (section.Name != "keyboard") continue;
    for (const TXmlElement& keybind : section.Children) {
      if (keybind.Name == "keybind") AddKeybind(keybind, builder);
    }
  }
  return builder.Take();
}

}  // namespace qv

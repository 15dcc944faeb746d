// Openbox's rc.xml: the keybind elements of the keyboard section.
//   <keybind key="W-e"><action name="Execute"><command>thunar</command></action></keybind>
//   <keybind key="C-A-Left"><action name="GoToDesktop"><to>left</to></action></keybind>
// A key is modifier letters and a keysym joined by "-": S Shift, C Control,
// A Alt, W Super, M Meta (taken for Alt, where the usual keymaps put it),
// H Hyper, Mod1 to Mod5. A keybind inside a keybind makes a chain of keys;
// chains are skipped. labwc reads the same keybinds with modifiers of its own
// (LabwcConfig.cpp).

#include "model/owners/MiniXml.h"
#include "model/owners/OpenboxKeybinds.h"
#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"
#include "support/gfStrings.h"

namespace qv {

namespace owners {

namespace {

// What the keybind does: the commands it runs, else the names of its actions.
// A command is an attribute (labwc) or a child element.
std::string ProgramOf(const TXmlElement& keybind, bool& noAction) {
  std::string program;
  noAction = true;
  for (const TXmlElement& action : keybind.Children) {
    if (action.Name != "action") continue;
    const std::string* name = action.Attribute("name");
    std::string what = name ? *name : std::string();
    if (what.empty() || !SameAsciiText(what, "None")) noAction = false;
    if (what == "Execute") {
      if (const std::string* command = action.Attribute("command")) {
        what = CommandText(*command);
      } else {
        for (const char* child : {"command", "execute"}) {
          if (const TXmlElement* command = action.Child(child)) {
            what = CommandText(command->Text);
            break;
          }
        }
      }
    }
    if (what.empty()) continue;
    program += (program.empty() ? "" : "; ") + what;
  }
  return program;
}

// The words of a key; with DashIsMinus an empty word is the minus key, and
// two empty words in a row one minus key ("W--").
std::vector<std::string> KeyWords(const std::string& written, bool dashIsMinus) {
  std::vector<std::string> words = SplitTrimmed(written, '-');
  if (!dashIsMinus) return words;
  std::vector<std::string> joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].empty()) {
      joined.push_back(words[i]);
    } else if (i + 1 >= words.size() || !words[i + 1].empty()) {
      joined.push_back("minus");
    }
  }
  return joined;
}

}  // namespace

TOpenboxKeybind ReadOpenboxKeybind(const TXmlElement& keybind, const TOpenboxDialect& dialect) {
  TOpenboxKeybind read;
  read.Line = keybind.Line;
  const std::string* key = keybind.Attribute("key");
  if (!key || TrimView(*key).empty()) {
    read.Problem = "a keybind without a key; skipped";
    return read;
  }
  read.Written = std::string(TrimView(*key));
  if (keybind.Child("keybind") || read.Written.find(' ') != std::string::npos) {
    read.Problem = read.Written + ": a chain of keys; skipped";
    return read;
  }
  const std::vector<std::string> parts = KeyWords(read.Written, dialect.DashIsMinus);
  if (parts.empty()) {
    read.Problem = read.Written + ": no key; skipped";
    return read;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!dialect.Modifier(read.Keys, parts[i])) {
      read.Problem = read.Written + ": \"" + parts[i] + "\" is no modifier; skipped";
      return read;
    }
  }
  read.KeyName = parts.back();
  read.Keys.VirtualKey = KeysymNameToVirtualKey(read.KeyName);
  read.Program = ProgramOf(keybind, read.NoAction);
  return read;
}

}  // namespace owners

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

}  // namespace

TOwnerReading ParseOpenboxConfig(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder("Openbox", file);
  const std::optional<TXmlElement> parsed = owners::ParseXmlOrNote(text, builder);
  if (!parsed) return builder.Take();
  const owners::TOpenboxDialect dialect{ApplyOpenboxModifier, false};
  for (const TXmlElement& section : parsed->Children) {
    if (section.Name != "keyboard") continue;
    for (const TXmlElement& keybind : section.Children) {
      if (keybind.Name != "keybind") continue;
      const owners::TOpenboxKeybind read = owners::ReadOpenboxKeybind(keybind, dialect);
      if (!read.Problem.empty()) {
        builder.Note(read.Line, read.Problem);
      } else {
        builder.Add(read.Keys, read.Written, read.Program, "openbox", read.Line);
      }
    }
  }
  return builder.Take();
}

}  // namespace qv

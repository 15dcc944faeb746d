#include "model/OwnerText.h"

#include "VersionRecord.h"
#include "model/HotkeyText.h"
#include "platform/KeyboardLayout.h"
#include "platform/TargetOS.h"

namespace qv {

namespace {

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

constexpr const char* HookText = "a keyboard hook, which the probe does not see";

// "AltGr+Q", "AltGr+Shift+Q".
std::string AltGrKeysText(TModChord chord, int keyCode) {
  return std::string("AltGr+") + (chord == mcAltCtrlShift ? "Shift+" : "") + CombinationText(mcNone, keyCode);
}

// NamedOwnerLine without what AltGr cannot type.
std::string NamedHoldersLine(TModChord chord, int keyCode, const std::vector<platform::TNamedHolder>& holders) {
  std::vector<std::string> named;
  for (const platform::TNamedHolder& holder : holders) named.push_back(NamedHolderDescription(holder));
  return CombinationText(chord, keyCode) + ": held by " + Joined(named, " and ") + "; " +
         NamedByText(holders.empty() ? platform::nbServer : holders.front().NamedBy);
}

// "..., but xbindkeys is not running" / "..., but xbindkeys runs and did not
// get it"; for a binding on each window "... on each window: mutter takes it
// on the window's frame, not on the whole screen"; for one taken through a
// hook "...: AutoHotkey64.exe runs and may take it through a keyboard hook,
// which the probe does not see".
std::string NotGotten(const TOwnerBinding& owner) {
  const std::string declared = "declared for " + OwnerDescription(owner) + (owner.PerWindow ? " on each window" : "");
  if (!owner.Running) return declared + ", but " + HolderRunsText(owner);
  if (owner.PerWindow)
    return declared + ": " + owner.Holder + " takes it on the window's frame, not on the whole screen";
  if (owner.Hooked) return declared + ": " + owner.Holder + " runs and may take it through " + HookText;
  return declared + ", but " + owner.Holder + " runs and did not get it";
}

}  // namespace

std::string OwnerPlace(const TOwnerBinding& owner) {
  if (owner.File.empty()) return {};
  return owner.Line > 0 ? owner.File + " line " + std::to_string(owner.Line) : owner.File;
}

std::string OwnerDescription(const TOwnerBinding& owner) {
  const std::string place = OwnerPlace(owner);
  return owner.Program + " (" + owner.Source + (place.empty() ? "" : ", " + place) +
         (owner.Condition.empty() ? "" : "; " + owner.Condition) + ")";
}

std::string HolderRunsText(const TOwnerBinding& owner) {
  if (owner.Running) return owner.Holder + " is running";
  if (owner.HolderChoices.size() < 2) return owner.Holder + " is not running";
  const std::vector<std::string> all(owner.HolderChoices.begin(), owner.HolderChoices.end() - 1);
  return "none of " + Joined(all, ", ") + " and " + owner.HolderChoices.back() + " is running";
}

std::string OwnerSummary(bool held, const std::vector<const TOwnerBinding*>& owners) {
  if (owners.empty()) return held ? "not declared by a known program" : std::string();
  std::vector<std::string> running;
  std::vector<std::string> others;
  bool onWindows = false;
  for (const TOwnerBinding* owner : owners) {
    // What a holder takes on each window does not hold it for the whole screen.
    if (held && owner->Running && !owner->PerWindow) running.push_back(OwnerDescription(*owner));
    onWindows = onWindows || (owner->Running && owner->PerWindow);
    others.push_back(NotGotten(*owner));
  }
  if (!running.empty()) return "likely " + Joined(running, " or ");
  const std::string none =
      onWindows ? "not declared for the whole screen by a running program; " : "not declared by a running program; ";
  return (held ? none : "") + Joined(others, "; ");
}

std::string OwnerLine(TModChord chord, int keyCode, bool held, const std::vector<const TOwnerBinding*>& owners) {
  const std::string summary = OwnerSummary(held, owners);
  return CombinationText(chord, keyCode) + ": " + (held ? "held by another program" : "free") +
         (summary.empty() ? "" : "; " + summary) +
         (held ? AltGrLineText(chord, keyCode, AltGrBlocked(chord, keyCode)) : "");
}

std::vector<platform::TAltGrCharacter> AltGrBlocked(TModChord chord, int keyCode) {
  if (chord != mcAltCtrl && chord != mcAltCtrlShift) return {};
  return platform::KeyboardLayout().AltGrCharacters(keyCode, chord == mcAltCtrlShift);
}

std::string AltGrLineText(TModChord chord, int keyCode, const std::vector<platform::TAltGrCharacter>& blocked) {
  if (blocked.empty()) return {};
  std::vector<std::string> characters;
  for (const platform::TAltGrCharacter& character : blocked) {
    characters.push_back(character.Character + " (" + character.Layout + ")");
  }
  return "; keeps " + AltGrKeysText(chord, keyCode) + " from typing " + Joined(characters, ", ");
}

std::string OwnerEvidence(TModChord chord, int keyCode, bool held, const std::vector<const TOwnerBinding*>& owners,
                          const std::vector<platform::TNamedHolder>& named) {
  const std::string combination = CombinationText(chord, keyCode);
  std::string text;
  if (!named.empty()) {
    // "Alt+Ctrl+T: held by ...; seen receiving it" as a sentence.
    const std::string line = NamedHoldersLine(chord, keyCode, named);
    text = combination + " is" + line.substr(combination.size() + 1) + ".\r\n";
    text += "The system named this holder itself: it is exact, and wins where a declaration names another.\r\n";
  } else {
    text = combination + (held ? " is held by another program." : " is free.") + "\r\n";
  }
  if (owners.empty()) {
    text += held && named.empty() ? "No known program declares it.\r\n" : "";
  } else {
    text += "\r\nDeclared by:\r\n";
    for (const TOwnerBinding* owner : owners) {
      text += "\r\n" + owner->Program + "\r\n";
      text += "  source: " + owner->Source + "\r\n";
      const std::string place = OwnerPlace(*owner);
      if (!place.empty()) text += "  file: " + place + "\r\n";
      if (!owner->Condition.empty()) text += "  " + owner->Condition + "\r\n";
      text += "  " + HolderRunsText(*owner) + "\r\n";
      if (owner->Hooked) text += "  it may take it through " + std::string(HookText) + "\r\n";
      if (owner->PerWindow) {
        text += "  on each window: taken on the window's frame, not on the whole screen, where the probe tries it\r\n";
      }
    }
  }
  const std::vector<platform::TAltGrCharacter> blocked =
      held ? AltGrBlocked(chord, keyCode) : std::vector<platform::TAltGrCharacter>();
  if (!blocked.empty()) {
    text += "\r\nWindows takes AltGr for Ctrl+Alt: while " + combination + " is held, " +
            AltGrKeysText(chord, keyCode) + " cannot type\r\n";
    for (const platform::TAltGrCharacter& character : blocked) {
      text += "  " + character.Character + " (" + character.Layout + ")\r\n";
    }
  }
  if (named.empty()) {
    text +=
        "\r\nThe system does not say which program holds a hotkey: these are the declarations in the "
        "configuration of known programs, and whether those programs run now.\r\n";
  } else if (!owners.empty()) {
    text += "\r\nThe declarations are the configuration of known programs, and whether those programs run now.\r\n";
  }
  return text;
}

namespace {

// How a holder was named, in words and as one word for scripts, by TNamedBy.
struct TNamedByWords {
  const char* Text;
  const char* Key;
};
constexpr TNamedByWords NamedByWords[] = {
    {"named by the X server", "server"},
    {"seen receiving it", "received"},
    {"seen taking it", "taken"},
    {"seen receiving Quorvel's press", "pressed"},
};

}  // namespace

std::string NamedByText(platform::TNamedBy namedBy) { return NamedByWords[namedBy].Text; }

std::string NamedByKey(platform::TNamedBy namedBy) { return NamedByWords[namedBy].Key; }

std::string NamedHolderProgram(const platform::TNamedHolder& holder) {
  std::string file = holder.Path;
  if (file.empty()) file = holder.Command.substr(0, holder.Command.find(' '));
  // Windows paths may use either separator.
  return file.substr(file.find_last_of(TargetIsWindows ? "\\/" : "/") + 1);
}

std::string NamedHolderDescription(const platform::TNamedHolder& holder) {
  const std::string windowClass = holder.WindowClass.empty() ? "" : "window class " + holder.WindowClass;
  if (holder.Pid <= 0) {
    return (holder.Command.empty() ? "a client whose process the X server does not know" : holder.Command) +
           (windowClass.empty() ? "" : " (" + windowClass + ")");
  }
  const std::string program = NamedHolderProgram(holder);
  const std::string detail = !holder.Command.empty() ? holder.Command : holder.Path;
  return (program.empty() ? "a program" : program) + " (pid " + std::to_string(holder.Pid) +
         (detail.empty() ? "" : ", " + detail) + (windowClass.empty() ? "" : "; " + windowClass) + ")";
}

std::string NamedOwnerLine(TModChord chord, int keyCode, const std::vector<platform::TNamedHolder>& holders) {
  return NamedHoldersLine(chord, keyCode, holders) + AltGrLineText(chord, keyCode, AltGrBlocked(chord, keyCode));
}

std::string PressWatchText(const std::string& until) {
  return std::string(version::ProgramName) + " sees which program receives each key press " + until +
         " and keeps only each combination and the program that receives it";
}

std::string HolderActsText(bool keptFromActing, bool canKeepFromActing) {
  if (keptFromActing) return "the program that holds a combination does not get the press";
  return canKeepFromActing
             ? "the program that holds a combination still acts on the press"
             : "the program that holds a combination still acts on the press: this system offers no way to stop that";
}

}  // namespace qv

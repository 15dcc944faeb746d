#pragma once
// Who declares which hotkey. The system does not say which program holds a
// combination, but many programs write theirs down: hotkey daemons and window
// managers in configuration files, the Windows shell in shortcut files and in
// its documentation. Each such place is a source; the index gathers what they
// declare, with the file and line where each combination is written and
// whether the program that takes it from the system runs now. Reading changes
// nothing anywhere.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/QVdecl.h"

namespace qv {

// One combination that a source declares.
struct TOwnerBinding {
  TModChord Chord = mcNone;
  int KeyCode = 0;  // Windows virtual-key code, as the probe names the key
  // Where it was found ("xbindkeys", "sxhkd", "i3", "Openbox", "Xfce", "KDE",
  // "KDE shortcut service", "GNOME settings", "Cinnamon settings", "MATE
  // settings", "Budgie settings", "shortcut file", "Windows shell",
  // "AutoHotkey", "PowerToys", "Keyboard Manager").
  std::string Source;
  // What the combination starts or does, as the declaration says it.
  std::string Program;
  // The program that takes the combination from the system, by its process name.
  std::string Holder;
  // Where any one of several programs takes it (GNOME's window manager runs
  // as gnome-shell, as mutter alone or inside budgie-wm): all of them, Holder
  // the first. Reading makes the first of them that runs the Holder.
  std::vector<std::string> HolderChoices{};
  // The holder takes it on each window (on the frame it puts around the
  // window), not on the whole screen: a window manager's binding for the
  // focused window (close, maximize, move to a workspace). The probe, which
  // asks for the whole screen, finds such a combination free, and rightly so:
  // another program can still take it there, so the binding never makes the
  // combination held, not even on Wayland.
  bool PerWindow = false;
  // The holder acts on it only under a condition, in words: "only under
  // #HotIf WinActive(\"ahk_class Notepad\")", "only in notepad.exe"; empty
  // when it always does. It takes the combination all the same.
  std::string Condition{};
  // The holder may take it through a low-level keyboard hook rather than as a
  // registered hotkey (AutoHotkey's hook hotkeys, PowerToys): the probe does
  // not see that, so a combination it finds free may still be taken.
  bool Hooked = false;
  // The file that declares it; for a desktop's settings the schema and the key
  // (as gsettings names them); empty for the shell's built-in shortcuts and
  // KDE's service.
  std::string File;
  // 1-based line of the combination in File; 0 when the file has no lines.
  int Line = 0;
  // Holder runs now.
  bool Running = false;
  // Declared by the desktop's own registry (see IOwnerSource::IsDesktopRegistry).
  bool FromRegistry = false;
};

// What one source found: its bindings, and a note for everything it had to
// skip (a file it could not read or parse, a combination it cannot test).
struct TOwnerReading {
  std::vector<TOwnerBinding> Bindings;
  std::vector<std::string> Notes;
  // The source is there on this system: its file, service or settings.
  bool Found = false;
  // Holders that the source found running itself (a window manager that
  // answered): they run, whatever the process table says.
  std::vector<std::string> RunningHolders{};
};

struct TOwnerSourceState {
  std::string Name;
  bool Found = false;
  bool Registry = false;
};

class IOwnerSource {
 public:
  virtual ~IOwnerSource() = default;

  virtual std::string Name() const = 0;
  // Reads the declarations now. Whatever it meets on the way becomes a note,
  // never an error; Running is left to the index.
  virtual TOwnerReading Read() = 0;
  // The desktop's own registry of the shortcuts that it takes itself (KDE's
  // service, GNOME's settings, a window manager's IPC): on a Wayland session,
  // where no probe reaches the compositor, what it binds for a running holder
  // is held.
  virtual bool IsDesktopRegistry() const { return false; }
};

using TOwnerSources = std::vector<std::unique_ptr<IOwnerSource>>;

class TOwnerIndex {
 public:
  TOwnerIndex() = default;
  // The bindings as given, Running included.
  explicit TOwnerIndex(TOwnerReading reading);

  // Which sources a reading asks.
  enum TSourceChoice { scAll, scDesktopRegistry };
  // Reads every source in order (or only the desktop's registry), then looks
  // once at the process table to tell which holders run (and which of a
  // binding's HolderChoices is its holder).
  static TOwnerIndex Read(const TOwnerSources& sources, TSourceChoice choice = scAll);

  const std::vector<TOwnerBinding>& Bindings() const { return FBindings; }
  const std::vector<std::string>& Notes() const { return FNotes; }
  // Each source read, in order, and whether it was there.
  const std::vector<TOwnerSourceState>& Sources() const { return FSources; }
  // Every binding of the combination, in reading order; empty when no source
  // declares it.
  std::vector<const TOwnerBinding*> OwnersOf(TModChord chord, int keyCode) const;

 private:
  std::vector<TOwnerBinding> FBindings;
  std::vector<std::string> FNotes;
  std::vector<TOwnerSourceState> FSources;
  std::map<std::pair<int, int>, std::vector<std::size_t>> FByCombination;
};

// Whether the holder is among the running programs (names compared ignoring
// case). Some holders run under several names: kglobalaccel is also
// kglobalaccel5, kglobalaccel6, kglobalacceld or part of KWin.
bool HolderRuns(const std::string& holder, const std::vector<std::string>& programNames);

}  // namespace qv

#pragma once
// How the owners of a combination are put into words, the same on the command
// line and in the window: after a probe, a held combination names its likely
// owner (or says that no known program declares it), and a free one that is
// declared says that its program is not running or did not get it.

#include <string>
#include <vector>

#include "model/OwnerIndex.h"
#include "platform/HolderNaming.h"
#include "platform/KeyboardLayout.h"

namespace qv {

// Where the binding is written: "/home/u/.xbindkeysrc line 3", the file alone
// when it has no lines, empty for built-in knowledge.
std::string OwnerPlace(const TOwnerBinding& owner);
// "xterm (xbindkeys, /home/u/.xbindkeysrc line 3)", with its condition last:
// "Run notepad (AutoHotkey, C:\s.ahk line 4; only under #HotIf ...)".
std::string OwnerDescription(const TOwnerBinding& owner);

// Whether the holder runs: "xbindkeys is running", "xbindkeys is not
// running"; of several choices none running: "none of gnome-shell, mutter,
// budgie-wm and gala is running".
std::string HolderRunsText(const TOwnerBinding& owner);

// clang-format off
// What the owners say about a probed combination:
//   held, a declaring program runs:   "likely xterm (xbindkeys, ... line 3)"
//   held, no declaring program runs:  "not declared by a running program; declared for ...,
//                                      but xbindkeys is not running"
//   held, declared by none:           "not declared by a known program"
//   free, declared:                   "declared for ..., but xbindkeys is not running" (or "runs and did not get it";
//                                      taken through a hook: "...: PowerToys.exe runs and may take it through a
//                                      keyboard hook, which the probe does not see")
//   free, declared by none:           empty
// A binding that its holder takes on each window (TOwnerBinding::PerWindow) is
// never the likely owner of a held combination:
//   free, declared on each window:    "declared for Close window (...) on each window: mutter takes it on
//                                      the window's frame, not on the whole screen"
//   held, only so by a running one:   "not declared for the whole screen by a running program; declared
//                                      for Close window (...) on each window: mutter takes it ..."
// clang-format on
std::string OwnerSummary(bool held, const std::vector<const TOwnerBinding*>& owners);

// One line: "Alt+Ctrl+T: held by another program; likely xterm (...)",
// "Win+F11: free". A held one that AltGr needs says so last (AltGrLineText).
std::string OwnerLine(TModChord chord, int keyCode, bool held, const std::vector<const TOwnerBinding*>& owners);

// What a held combination keeps from being typed. Windows takes AltGr for
// Ctrl+Alt, so whoever holds Ctrl+Alt (or Ctrl+Alt+Shift) with a key blocks
// what AltGr (with Shift) types with it on the user's keyboard layouts. None
// for every other chord, and where AltGr is a modifier of its own (X11).
std::vector<platform::TAltGrCharacter> AltGrBlocked(TModChord chord, int keyCode);
// "; keeps AltGr+Q from typing @ (German (Germany))", several joined by ", ";
// empty for none.
std::string AltGrLineText(TModChord chord, int keyCode, const std::vector<platform::TAltGrCharacter>& blocked);

// The evidence for one combination, several lines ended by CR LF: the probe's
// answer, or the holders the system named (exact, so they come first), then
// each declaration with its source, file and line, its condition, whether its
// program runs and whether it may take it through a hook, and for a held one
// what AltGr cannot type while it is held.
std::string OwnerEvidence(TModChord chord, int keyCode, bool held, const std::vector<const TOwnerBinding*>& owners,
                          const std::vector<platform::TNamedHolder>& named = {});

// Owners that the system itself names are exact, not likely:
// "named by the X server", "seen receiving it", "seen taking it".
std::string NamedByText(platform::TNamedBy namedBy);
// The same as one word for scripts: "server", "received", "taken".
std::string NamedByKey(platform::TNamedBy namedBy);
// The program of a named holder: its executable's file name, else the first
// word of its command's file name; empty when the system knows neither.
std::string NamedHolderProgram(const platform::TNamedHolder& holder);
// "xbindkeys (pid 4711, xbindkeys -n)", with the executable where the command
// is unknown; "a client whose process the X server does not know" without a pid.
// The class of its window, where known, comes last:
// "xterm (pid 4711, /usr/bin/xterm; window class XTerm)".
std::string NamedHolderDescription(const platform::TNamedHolder& holder);
// A held combination with the holders the system named (at least one):
// "Alt+Ctrl+T: held by xbindkeys (pid 4711, xbindkeys -n); named by the X server",
// and what AltGr cannot type while it is held, as OwnerLine says it.
std::string NamedOwnerLine(TModChord chord, int keyCode, const std::vector<platform::TNamedHolder>& holders);
// What watching the presses does, said in plain words before it starts:
// "Quorvel sees which program receives each key press until then and keeps
// only each combination and the program that receives it".
std::string PressWatchText(const std::string& until);
// Whether the program that holds a pressed combination acts on the press:
// kept from it, let through by choice, or where the system offers no way to
// stop it. Lower case, no full stop.
std::string HolderActsText(bool keptFromActing, bool canKeepFromActing);
// What is said of a press that no holder received.
inline constexpr const char* NotHeldPressText = "not held (delivered to the focused window)";
// A press that reached neither a holder nor the focused window (Windows).
inline constexpr const char* HookTakenText =
    "taken before any window received it: a low-level keyboard hook holds it";

}  // namespace qv

#pragma once
// The vocabulary of the hotkey model: modifier keys, the sixteen modifier
// chords, the key groups, the result filters and the release kind, with their
// display texts. Member names are also the names written to the configuration
// file, so they must not change.

#include <array>
#include <cstdint>
#include <string>

#include "platform/HotkeyProbe.h"
#include "support/Sets.h"

namespace qv {

enum TModKey : std::uint8_t { mkAlt, mkCtrl, mkShift, mkWin };
inline constexpr int ModKeyCount = 4;
using TModKeys = TSet<TModKey, std::uint8_t>;

// Fixed order: no modifier, the single keys, the pairs, the triples, all four.
enum TModChord : std::uint8_t {
  mcNone,
  mcAlt,
  mcCtrl,
  mcShift,
  mcWin,
  mcAltCtrl,
  mcAltShift,
  mcAltWin,
  mcCtrlShift,
  mcCtrlWin,
  mcShiftWin,
  mcAltCtrlShift,
  mcAltCtrlWin,
  mcAltShiftWin,
  mcCtrlShiftWin,
  mcAltCtrlShiftWin,
};
inline constexpr int ModChordCount = 16;
using TModChords = TSet<TModChord, std::uint16_t>;

enum TKeyGroup : std::uint8_t { kgAlpha, kgFunc, kgMedia, kgNav, kgNum, kgNumPad, kgPunct };
inline constexpr int KeyGroupCount = 7;
using TKeyGroups = TSet<TKeyGroup, std::uint8_t>;

enum TShowActiveFilter : std::uint8_t { afShowAll, afShowOnlyActive, afShowOnlyInactive };
inline constexpr int ShowActiveFilterCount = 3;

enum TReleaseType : std::uint8_t { rtStable, rtBeta, rtPreview };
inline constexpr int ReleaseTypeCount = 3;

inline constexpr TReleaseType BuildReleaseType = rtStable;

inline constexpr int ModFilterCount = 5;

// Every member in ordinal order, for loops over an enumeration.
inline constexpr std::array<TModChord, ModChordCount> AllModChords = {
    mcNone,      mcAlt,     mcCtrl,     mcShift,        mcWin,        mcAltCtrl,     mcAltShift,     mcAltWin,
    mcCtrlShift, mcCtrlWin, mcShiftWin, mcAltCtrlShift, mcAltCtrlWin, mcAltShiftWin, mcCtrlShiftWin, mcAltCtrlShiftWin};
inline constexpr std::array<TKeyGroup, KeyGroupCount> AllKeyGroups = {kgAlpha, kgFunc,   kgMedia, kgNav,
                                                                      kgNum,   kgNumPad, kgPunct};
inline constexpr std::array<TModKey, ModKeyCount> AllModKeys = {mkAlt, mkCtrl, mkShift, mkWin};

// Modifier keys of each chord.
inline constexpr std::array<TModKeys, ModChordCount> ModChordKeys = {
    TModKeys{},
    TModKeys{mkAlt},
    TModKeys{mkCtrl},
    TModKeys{mkShift},
    TModKeys{mkWin},
    TModKeys{mkAlt, mkCtrl},
    TModKeys{mkAlt, mkShift},
    TModKeys{mkAlt, mkWin},
    TModKeys{mkCtrl, mkShift},
    TModKeys{mkCtrl, mkWin},
    TModKeys{mkShift, mkWin},
    TModKeys{mkAlt, mkCtrl, mkShift},
    TModKeys{mkAlt, mkCtrl, mkWin},
    TModKeys{mkAlt, mkShift, mkWin},
    TModKeys{mkCtrl, mkShift, mkWin},
    TModKeys{mkAlt, mkCtrl, mkShift, mkWin},
};

// Display texts: plain names for lists and exported results, captions (with an
// '&' before the accelerator letter) for check boxes.
extern const std::array<const char*, ModKeyCount> ModKeyNames;
extern const std::array<const char*, ModKeyCount> ModKeyCaptions;
extern const std::array<const char*, KeyGroupCount> KeyGroupNames;
extern const std::array<const char*, KeyGroupCount> KeyGroupCaptions;
extern const std::array<const char*, ModChordCount> ModChordNames;
extern const std::array<const char*, ModChordCount> ModChordCaptions;
extern const std::array<const char*, ShowActiveFilterCount> ShowActiveFilterNames;
extern const std::array<const char*, ModFilterCount> ModFilterNames;
extern const std::array<const char*, ReleaseTypeCount> ReleaseTypeNames;

// Modifier flags of the system hotkey call.
using platform::MOD_ALT_FLAG;
using platform::MOD_CONTROL_FLAG;
using platform::MOD_SHIFT_FLAG;
using platform::MOD_WIN_FLAG;

TModKeys ModChordToModKeys(TModChord chord);
// Members of ordinal 0 to 3 only; higher bits are never looked at.
int CountModKeys(TModKeys keys);
int ModChordModifierCount(TModChord chord);
std::uint16_t ModKeysToHotKeyModifiers(TModKeys keys);

std::string ModChordName(TModChord chord);
std::string ModChordCaption(TModChord chord);
std::string KeyGroupName(TKeyGroup group);
std::string KeyGroupCaption(TKeyGroup group);
std::string ShowActiveFilterName(std::uint8_t filter);
std::string ModFilterName(std::uint8_t index);
std::string ReleaseTypeName(TReleaseType releaseType);

}  // namespace qv

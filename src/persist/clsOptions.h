#pragma once
// The user's choices that survive from one run to the next: the ticked
// modifier chords and key groups, which result rows are shown, and whether
// lists draw grid lines.

#include "model/QVdecl.h"
#include "persist/QVdeclTypes.h"
#include "persist/gfRTTI.h"

namespace qv {

class TQVOptions : public TPersistent {
 public:
  TQVOptions() { ResetAll(); }

  // The choices of a first start.
  void ResetAll();

  TModChords ModChords() const { return FModChords; }
  void SetModChords(TModChords value) { FModChords = value; }
  TKeyGroups KeyGroups() const { return FKeyGroups; }
  void SetKeyGroups(TKeyGroups value) { FKeyGroups = value; }
  bool ShowGridlines() const { return FShowGridlines; }
  void SetShowGridlines(bool value) { FShowGridlines = value; }
  TShowActiveFilter ShowActiveFilter() const { return FShowActiveFilter; }
  void SetShowActiveFilter(TShowActiveFilter value) { FShowActiveFilter = value; }

 private:
  TModChords FModChords;
  TShowActiveFilter FShowActiveFilter = afShowAll;
  TKeyGroups FKeyGroups;
  bool FShowGridlines = false;

 public:
  QV_PUBLISHED(TQVOptions, TPersistent, QV_PROP(ModChords, FModChords), QV_PROP(KeyGroups, FKeyGroups),
               QV_PROP(ShowGridlines, FShowGridlines), QV_PROP(ShowActiveFilter, FShowActiveFilter));
};

inline constexpr TModChords DefaultModChords = {mcWin, mcAltCtrl, mcAltWin, mcCtrlShift, mcCtrlWin, mcShiftWin};
inline constexpr TKeyGroups DefaultKeyGroups = {kgAlpha, kgNum, kgPunct};

}  // namespace qv

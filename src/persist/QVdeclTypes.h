#pragma once
// The member names of the hotkey vocabulary's enumerations and sets, as the
// property engines read and write them. Registered once, here, so every user
// sees the same type information.

#include "model/QVdecl.h"
#include "persist/gfRTTI.h"

namespace qv {

QV_ENUM_TYPE(TModKey, "mkAlt", "mkCtrl", "mkShift", "mkWin");
QV_SET_TYPE(TModKeys);
QV_ENUM_TYPE(TModChord, "mcNone", "mcAlt", "mcCtrl", "mcShift", "mcWin", "mcAltCtrl", "mcAltShift", "mcAltWin",
             "mcCtrlShift", "mcCtrlWin", "mcShiftWin", "mcAltCtrlShift", "mcAltCtrlWin", "mcAltShiftWin",
             "mcCtrlShiftWin", "mcAltCtrlShiftWin");
QV_SET_TYPE(TModChords);
QV_ENUM_TYPE(TKeyGroup, "kgAlpha", "kgFunc", "kgMedia", "kgNav", "kgNum", "kgNumPad", "kgPunct");
QV_SET_TYPE(TKeyGroups);
QV_ENUM_TYPE(TShowActiveFilter, "afShowAll", "afShowOnlyActive", "afShowOnlyInactive");
QV_ENUM_TYPE(TReleaseType, "rtStable", "rtBeta", "rtPreview");

}  // namespace qv

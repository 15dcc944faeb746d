#pragma once
// The command line's lists of chords and key groups: "--chords win,ctrl+alt",
// "--groups func,alpha".

#include <string>

#include "model/HotkeyText.h"
#include "model/QVdecl.h"

namespace qv::cli {

// Comma-separated chords: display names in any modifier order and case
// ("ctrl+alt"), "none", the sizes 1, 2 and 3, or "all". Raises EUsageError
// naming the item that is none of these.
TModChords ParseChordList(const std::string& list);
// Comma-separated groups: member names ("kgFunc"), display names ("Function
// key"), short names ("func"), or "all". Raises EUsageError naming a bad item.
TKeyGroups ParseGroupList(const std::string& list);

}  // namespace qv::cli

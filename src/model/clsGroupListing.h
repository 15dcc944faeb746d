#pragma once
// The virtual-key codes of each key group, in the order they are tested, with
// the group sizes and one line of key names per group. Built once; read-only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/QVdecl.h"

namespace qv {

using TGroupArray = std::array<std::vector<int>, KeyGroupCount>;
using TKeyNameArray = std::array<std::string, KeyGroupCount>;

class TGroupListing {
 public:
  // Reads the keyboard layout for the punctuation codes and the system key names.
  TGroupListing();
  virtual ~TGroupListing() = default;

  int CountOf(TKeyGroup keyGroup) const;
  // Raises EListError "List index out of bounds (%d)" outside 0 to CountOf - 1.
  int KeyCode(TKeyGroup keyGroup, int index) const;
  // The group's codes, borrowed.
  const std::vector<int>& KeyList(TKeyGroup keyGroup) const;
  // The names of the group's keys, joined by single spaces.
  std::string KeyNamesForGroup(TKeyGroup keyGroup) const;
  int TotalCount() const { return FTotalCount; }

 private:
  static void FillGroup(TKeyGroup keyGroup, std::vector<int>& list);
  static void AddCharKeys(const std::string& chars, std::vector<int>& list);
  void BuildKeyNames();
  int SumCounts() const;

  TGroupArray FGroups;
  TKeyNameArray FKeyNames;
  int FTotalCount = 0;
};

// The listing of the whole run, built on first use (it reads the keyboard
// layout once; a later change of layout does not change it).
const TGroupListing& GroupListing();

// The key-group table that the window's "Key groups" page and the command
// line's group listing show: a row per group in TKeyGroup order (its name, the
// number of its keys, their names), then the total row, whose keys cell is empty.
enum TGroupColumn : std::uint8_t { gcGroup, gcCount, gcKeys };
inline constexpr int GroupColumnCount = gcKeys + 1;
using TGroupRow = std::array<std::string, GroupColumnCount>;
inline constexpr std::array<const char*, GroupColumnCount> GroupColumnCaptions = {"Group", "Count",
                                                                                  "Keys in this group"};
std::vector<TGroupRow> GroupTableRows();

}  // namespace qv

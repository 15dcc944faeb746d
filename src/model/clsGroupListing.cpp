#include "model/clsGroupListing.h"

#include "model/gfKeyboard.h"
#include "support/SysUtils.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

constexpr int NavigationCodes[] = {0x0D, 0x1B, 0x09, 0x21, 0x22, 0x23, 0x24, 0x25, 0x27, 0x26,
                                   0x28, 0x2D, 0x2E, 0x2C, 0x90, 0x91, 0x13, 0x14, 0x5D};

// Comma, full stop, slash, semicolon, apostrophe, brackets, backslash, grave
// accent, hyphen-minus and equals sign: their codes follow the keyboard layout.
constexpr const char* PunctuationChars = ",./;'[]\\`-=";

void AddRange(int first, int last, std::vector<int>& list) {
  for (int code = first; code <= last; ++code) list.push_back(code);
}

}  // namespace

TGroupListing::TGroupListing() {
  for (TKeyGroup group : AllKeyGroups) FillGroup(group, FGroups[group]);
  FTotalCount = SumCounts();
  BuildKeyNames();
}

void TGroupListing::FillGroup(TKeyGroup keyGroup, std::vector<int>& list) {
  list.clear();
  switch (keyGroup) {
    case kgAlpha: AddCharKeys("ABCDEFGHIJKLMNOPQRSTUVWXYZ", list); break;
    case kgFunc: AddRange(0x70, 0x87, list); break;
    case kgMedia: AddRange(0xA6, 0xB7, list); break;
    case kgNav: list.assign(std::begin(NavigationCodes), std::end(NavigationCodes)); break;
    case kgNum: AddCharKeys("0123456789", list); break;
    case kgNumPad: AddRange(0x60, 0x6F, list); break;
    case kgPunct:
      AddCharKeys(PunctuationChars, list);
      list.push_back(0x20);
      break;
  }
}

void TGroupListing::AddCharKeys(const std::string& chars, std::vector<int>& list) {
  // An unmatched character still adds an entry, code 0.
  for (char c : chars) list.push_back(TextToShortCut(std::string(1, c)) & 0xFFFF);
}

void TGroupListing::BuildKeyNames() {
  for (TKeyGroup group : AllKeyGroups) {
    std::vector<std::string> names;
    names.reserve(FGroups[group].size());
    for (int code : FGroups[group]) names.push_back(KeyCodeToName(code));
    FKeyNames[group] = JoinStrings(names, " ");
  }
}

int TGroupListing::SumCounts() const {
  int total = 0;
  for (TKeyGroup group : AllKeyGroups) total += CountOf(group);
  return total;
}

int TGroupListing::CountOf(TKeyGroup keyGroup) const { return static_cast<int>(FGroups[keyGroup].size()); }

int TGroupListing::KeyCode(TKeyGroup keyGroup, int index) const {
  if (index < 0 || index >= CountOf(keyGroup)) throw EListError(Format(SListIndexError, index));
  return FGroups[keyGroup][static_cast<std::size_t>(index)];
}

const std::vector<int>& TGroupListing::KeyList(TKeyGroup keyGroup) const { return FGroups[keyGroup]; }

std::string TGroupListing::KeyNamesForGroup(TKeyGroup keyGroup) const { return FKeyNames[keyGroup]; }

const TGroupListing& GroupListing() {
  static const TGroupListing listing;
  return listing;
}

std::vector<TGroupRow> GroupTableRows() {
  const TGroupListing& listing = GroupListing();
  std::vector<TGroupRow> rows;
  for (TKeyGroup group : AllKeyGroups) {
    rows.push_back({KeyGroupName(group), std::to_string(listing.CountOf(group)), listing.KeyNamesForGroup(group)});
  }
  rows.push_back({"TOTAL keys", std::to_string(listing.TotalCount()), ""});
  return rows;
}

}  // namespace qv

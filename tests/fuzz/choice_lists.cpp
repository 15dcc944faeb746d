// The command line's lists of modifier chords and key groups and its key
// combinations ("--chords ctrl+alt,win", "--groups func,alpha", "Ctrl+Num +"):
// anything else raises a usage error, and what a list or combination reads as,
// written out again, reads the same.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "cli/ChoiceLists.h"
#include "model/HotkeyText.h"
#include "model/clsGroupListing.h"

namespace {

using namespace qv;

void CheckChordList(const std::string& Text) {
  TModChords Chords;
  try {
    Chords = cli::ParseChordList(Text);
  } catch (const EUsageError&) {
    return;
  }
  QV_FUZZ_CHECK(!Chords.IsEmpty());
  std::string Written;
  for (const TModChord Chord : AllModChords) {
    if (Chords.Contains(Chord)) Written += (Written.empty() ? "" : ",") + ModChordName(Chord);
  }
  QV_FUZZ_CHECK(cli::ParseChordList(Written) == Chords);
}

void CheckGroupList(const std::string& Text) {
  TKeyGroups Groups;
  try {
    Groups = cli::ParseGroupList(Text);
  } catch (const EUsageError&) {
    return;
  }
  QV_FUZZ_CHECK(!Groups.IsEmpty());
  std::string Written;
  for (const TKeyGroup Group : AllKeyGroups) {
    if (Groups.Contains(Group)) Written += (Written.empty() ? "" : " , ") + KeyGroupName(Group);
  }
  QV_FUZZ_CHECK(cli::ParseGroupList(Written) == Groups);
}

void CheckCombination(const std::string& Text, const TGroupListing& Listing) {
  if (const std::optional<TModChord> Chord = ParseModChord(Text)) {
    QV_FUZZ_CHECK(*Chord != mcNone);
    QV_FUZZ_CHECK(ParseModChord(ModChordName(*Chord)) == Chord);
  }
  TCombination Combination;
  try {
    Combination = ParseCombination(Text, Listing);
  } catch (const EUsageError&) {
    return;
  }
  const std::vector<int>& Keys = Listing.KeyList(Combination.Group);
  QV_FUZZ_CHECK(std::find(Keys.begin(), Keys.end(), Combination.KeyCode) != Keys.end());
  const TCombination Again = ParseCombination(CombinationText(Combination.Chord, Combination.KeyCode), Listing);
  QV_FUZZ_CHECK(Again.Chord == Combination.Chord);
  QV_FUZZ_CHECK(Again.KeyCode == Combination.KeyCode);
  QV_FUZZ_CHECK(Again.Group == Combination.Group);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  static const TGroupListing Listing;
  const std::string Text = fuzz::Bytes(Data, Size);
  CheckChordList(Text);
  CheckGroupList(Text);
  CheckCombination(Text, Listing);
  return 0;
}

/*
 * Tests that turn saved results text back into entries and compare an older set of entries with a
 * newer one. Parse puts the header in front of bare rows and hands the text to ParseResultsText.
 * Described renders a comparison as one "change combination" line per difference, so a whole
 * sequence is checked in one expectation. The reading tests cover rows the program writes itself,
 * every encoding and line end a saved file may have, and errors that name the file and line. The
 * comparison tests check that rows are matched by combination, not by position, and that
 * differences point at rows of the newer set.
 */
#include "model/ResultsCompare.h"

#include <gtest/gtest.h>

#include <map>

#include "common/TempFolder.h"
#include "fakes/FakeInput.h"
#include "model/clsKey.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace qv {
namespace {

const std::string Header = "Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count";

// Every line, the last included, gets lineEnd, so the text ends with a line end; an empty list
// gives an empty text.
std::string Join(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// CR LF by default, the line end the program writes; the file name is what error messages quote.
std::vector<TResultEntry> Parse(const std::vector<std::string>& rows, const std::string& lineEnd = "\r\n") {
  std::vector<std::string> lines = {Header};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return ParseResultsText(Join(lines, lineEnd), "results.txt");
}

// "newly held Alt+Ctrl+T" per difference, in the comparison's order.
std::vector<std::string> Described(const TResultsComparison& comparison) {
  std::vector<std::string> lines;
  for (const TResultDifference& difference : comparison.Differences) {
    // ResultChangeNames is indexed by the change, so a change to held on Alt+Ctrl+T gives "newly
    // held Alt+Ctrl+T".
    lines.push_back(std::string(ResultChangeNames[difference.Change]) + " " + CombinationTextOf(difference.Entry));
  }
  return lines;
}

// What the program writes is what it reads back, whatever the key's name.
TEST(ResultsRead, TheRowsOfTestedKeysReadBackAsTheyWere) {
  // The layout names key 0xBA with the UTF-8 bytes of U with diaeresis and key 0x20 "Space".
  fakes::TFakeKeyboardLayout layout({{0xBA, "\xC3\x9C"}, {0x20, "Space"}});
  // The probe reports these two hotkeys as held, so the rows of Alt+Ctrl+T and of Space are
  // expected to read Yes, and Shift+Win with 0x87 No.
  fakes::TFakeProbe probe({HotkeyOf(mcAltCtrl, 0x54), HotkeyOf(mcNone, 0x20)});
  std::vector<std::unique_ptr<TKey>> keys;
  keys.push_back(std::make_unique<TKey>(kgAlpha, mcAltCtrl, 0x54));
  keys.push_back(std::make_unique<TKey>(kgPunct, mcAltCtrlShiftWin, 0xBA));
  keys.push_back(std::make_unique<TKey>(kgPunct, mcNone, 0x20));
  keys.push_back(std::make_unique<TKey>(kgFunc, mcShiftWin, 0x87));
  // A saved file in miniature: the header, then one line per key; written keeps the entry each row
  // should read back as.
  std::vector<std::string> lines = {ResultsHeaderLine()};
  std::vector<TResultEntry> written;
  for (const auto& key : keys) {
    lines.push_back(JoinResultCells(ResultCells(*key)));
    written.push_back(ResultEntryOf(*key));
  }
  // ResultLinesToText ends each line with CR LF, so this parses the text a save would hold.
  const std::vector<TResultEntry> read = ParseResultsText(ResultLinesToText(lines), "results.txt");
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Cells, written[i].Cells) << i;
    EXPECT_EQ(read[i].Chord, written[i].Chord) << i;
    EXPECT_EQ(read[i].KeyCode, written[i].KeyCode) << i;
    EXPECT_EQ(read[i].KeyGroup, written[i].KeyGroup) << i;
    EXPECT_EQ(read[i].Held, written[i].Held) << i;
  }
  EXPECT_TRUE(read[0].Held);
  // The key name comes back as the same UTF-8 bytes the layout gave.
  EXPECT_EQ(read[1].Cells[1], "\xC3\x9C");
  EXPECT_EQ(read[1].Chord, mcAltCtrlShiftWin);
  EXPECT_TRUE(read[2].Held);
  EXPECT_FALSE(read[3].Held);
  EXPECT_EQ(CombinationTextOf(read[0]), "Alt+Ctrl+T");
  // With no modifier, the combination is the key name alone.
  EXPECT_EQ(CombinationTextOf(read[2]), "Space");
}

// The same two rows in every encoding and with every line end a saved file may
// have; the key named U with diaeresis shows whether the text was decoded.
TEST(ResultsRead, EncodingsAndLineEnds) {
  const std::string umlautUtf8 = "\xC3\x9C";
  const std::string umlautAnsi = "\xDC";  // code page 1252
  // Both rows share one form, and only the key name changes with the encoding; 186 is 0xBA, the
  // key code of that key in the test above.
  auto rows = [&](const std::string& umlaut) {
    return std::vector<std::string>{Header, "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2",
                                    "Win\t" + umlaut + "\tNo\t186\tPunctuation\t1"};
  };
  // Writes UTF-16 little-endian after an FF FE byte-order mark, low byte then high byte of each
  // code point; this holds for code points below 0x10000, which covers every character here.
  auto utf16 = [](const std::string& text) {
    std::string bytes = "\xFF\xFE";
    std::size_t pos = 0;
    char32_t c;
    while (platform::DecodeUtf8Char(text, pos, c)) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Umlaut;
  };
  // The expected key name is the UTF-8 the bytes should decode to. UTF-8 input keeps its bytes,
  // and ANSI input is expected as AnsiToUtf8 of the same bytes. The last case round-trips through
  // the system's code page, so it holds whatever page the machine uses. The case without a last
  // line end cuts the final CR LF, two bytes.
  const TCase cases[] = {
      {"UTF-8, CR LF", Join(rows(umlautUtf8), "\r\n"), umlautUtf8},
      {"UTF-8, LF", Join(rows(umlautUtf8), "\n"), umlautUtf8},
      {"UTF-8 with byte-order mark, CR LF", "\xEF\xBB\xBF" + Join(rows(umlautUtf8), "\r\n"), umlautUtf8},
      {"UTF-8 with byte-order mark, LF", "\xEF\xBB\xBF" + Join(rows(umlautUtf8), "\n"), umlautUtf8},
      {"ANSI, CR LF", Join(rows(umlautAnsi), "\r\n"), platform::AnsiToUtf8(umlautAnsi)},
      {"ANSI, LF", Join(rows(umlautAnsi), "\n"), platform::AnsiToUtf8(umlautAnsi)},
      {"ANSI, last line without end",
       Join(rows(umlautAnsi), "\r\n").substr(0, Join(rows(umlautAnsi), "\r\n").size() - 2),
       platform::AnsiToUtf8(umlautAnsi)},
      {"UTF-16 with byte-order mark", utf16(Join(rows(umlautUtf8), "\r\n")), umlautUtf8},
      {"as saved: ANSI of this system, CR LF", platform::Utf8ToAnsi(Join(rows(umlautUtf8), "\r\n")),
       platform::AnsiToUtf8(platform::Utf8ToAnsi(umlautUtf8))},
  };
  for (const TCase& c : cases) {
    const std::vector<TResultEntry> read = ParseResultsText(c.Bytes, "results.txt");
    ASSERT_EQ(read.size(), 2u) << c.Name;
    EXPECT_EQ(read[0].Cells[0], "Alt+Ctrl") << c.Name;
    // Cells[5] is the last column; a CR left over from splitting on LF would make it "2\r".
    EXPECT_EQ(read[0].Cells[5], "2") << c.Name << ": no CR left in the last cell";
    EXPECT_TRUE(read[0].Held) << c.Name;
    EXPECT_EQ(read[1].Cells[1], c.Umlaut) << c.Name;
    // Whatever the input encoding, cells come out as valid UTF-8.
    EXPECT_TRUE(platform::IsValidUtf8(read[1].Cells[1])) << c.Name;
    EXPECT_EQ(read[1].KeyCode, 186) << c.Name;
    EXPECT_EQ(read[1].KeyGroup, kgPunct) << c.Name;
  }
}

TEST(ResultsRead, AHeaderAloneAndEmptyLinesAtTheEnd) {
  // A header alone, with or without a line end, reads as no entries and raises no error.
  EXPECT_TRUE(ParseResultsText(Header + "\r\n", "results.txt").empty());
  EXPECT_TRUE(ParseResultsText(Header, "results.txt").empty());
  // Empty lines at the end, CR LF or LF, are skipped, leaving one entry.
  EXPECT_EQ(ParseResultsText(Header + "\r\nWin\tA\tNo\t65\tAlphabetical\t1\r\n\r\n\n", "results.txt").size(), 1u);
}

TEST(ResultsRead, ATextThatIsNoSavedResultsNamesTheLineThatCannotBeRead) {
  const std::string row = "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2";
  struct TCase {
    std::string Text;
    int Line;
    const char* Why;
  };
  const TCase cases[] = {
      {"", 1, "header"},
      {"[configuration]\r\nModChords=mcNone\r\n", 1, "header"},
      {"Modifiers\tKey\tActive?\tKey code\tKey group\r\n", 1, "header"},
      {"Modifiers\tKey\tActive?\tKey code\tKey group\tMod. count\tLikely owner\r\n", 1, "header"},
      {row + "\r\n", 1, "header"},
      // CR alone ends no line: the header runs on into the row.
      {Header + "\r" + row + "\r", 1, "header"},
      {Header + "\r\n" + row + "\r\nAlt+Ctrl\tT\tYes\t84\tAlphabetical\r\n", 3, "5 cells"},
      {Header + "\r\n" + row + "\tholder\r\n", 2, "7 cells"},
      {Header + "\n" + row + "\n" + row + "\nAlt+Hyper\tT\tYes\t84\tAlphabetical\t2\n", 4, "\"Alt+Hyper\""},
      {Header + "\r\nalt+ctrl\tT\tYes\t84\tAlphabetical\t2\r\n", 2, "\"alt+ctrl\""},
      {Header + "\r\nAlt+Ctrl\tT\tMaybe\t84\tAlphabetical\t2\r\n", 2, "neither Yes nor No"},
      {Header + "\r\nAlt+Ctrl\tT\tyes\t84\tAlphabetical\t2\r\n", 2, "neither Yes nor No"},
      {Header + "\r\nAlt+Ctrl\tT\tYes\tT\tAlphabetical\t2\r\n", 2, "key code"},
      {Header + "\r\nAlt+Ctrl\tT\tYes\t256\tAlphabetical\t2\r\n", 2, "\"256\""},
      {Header + "\r\nAlt+Ctrl\tT\tYes\t-1\tAlphabetical\t2\r\n", 2, "\"-1\""},
      {Header + "\r\nAlt+Ctrl\tT\tYes\t\tAlphabetical\t2\r\n", 2, "key code"},
      {Header + "\r\nAlt+Ctrl\tT\tYes\t84\tLetters\t2\r\n", 2, "\"Letters\""},
      {Header + "\r\nAlt+Ctrl\tT\tYes\t84\tAlphabetical\t3\r\n", 2, "number of modifiers"},
      {Header + "\r\nAlt+Ctrl\tT\tYes\t84\tAlphabetical\t2 \r\n", 2, "number of modifiers"},
      {Header + "\r\n\r\n" + row + "\r\nbroken\r\n", 4, "1 cells"},
  };
  for (const TCase& c : cases) {
    try {
      ParseResultsText(c.Text, "old results.txt");
      // Parsing without an exception fails the case, echoing its text.
      ADD_FAILURE() << "read without complaint: " << c.Text;
    } catch (const EResultsFileError& e) {
      EXPECT_EQ(e.Line(), c.Line) << c.Text;
      const std::string message = e.what();
      // The message quotes, in double quotes, the name given to the parser.
      EXPECT_NE(message.find("\"old results.txt\""), std::string::npos) << message;
      EXPECT_NE(message.find("line " + std::to_string(c.Line) + " "), std::string::npos) << message;
      EXPECT_NE(message.find(c.Why), std::string::npos) << message;
    }
  }
}

TEST(ResultsRead, AFileThatCannotBeReadNamesItself) {
  testing::TTempFolder temp;
  // A path in the fresh temporary folder that is never written.
  const std::string missing = temp.Text("missing.txt");
  try {
    ReadResultsFile(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EResultsFileError& e) {
    EXPECT_EQ(e.Line(), 0);
    EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
  }
  // The same kind of text as above, now read through a real file.
  testing::WriteBytes(temp / "saved.txt", Header + "\r\nWin\tF12\tYes\t123\tFunction key\t1\r\n");
  const std::vector<TResultEntry> read = ReadResultsFile(temp.Text("saved.txt"));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(CombinationTextOf(read[0]), "Win+F12");
}

TEST(ResultsCompare, StatesThatChangedInListOrderWhateverTheOrderOfTheRows) {
  // Both sets hold the same five combinations in different orders; only Alt+Ctrl+T (No to Yes) and
  // Win+F12 (Yes to No) change.
  const std::vector<std::string> older = {
      "Win\tA\tNo\t65\tAlphabetical\t1", "Alt+Ctrl\tT\tNo\t84\tAlphabetical\t2", "Win\tF12\tYes\t123\tFunction key\t1",
      "Alt+Ctrl\tF12\tNo\t123\tFunction key\t2", "Shift\tNum 5\tYes\t101\tNumeric keypad\t1"};
  const std::vector<std::string> newer = {"Win\tF12\tNo\t123\tFunction key\t1",
                                          "Shift\tNum 5\tYes\t101\tNumeric keypad\t1",
                                          "Alt+Ctrl\tF12\tNo\t123\tFunction key\t2", "Win\tA\tNo\t65\tAlphabetical\t1",
                                          "Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2"};
  // Older rows end in CR LF and newer ones in LF, so line ends play no part in matching.
  const TResultsComparison comparison = CompareResults(Parse(older), Parse(newer, "\n"));
  // The differences do not follow row order: Win+F12 is newer's first row yet comes second, after
  // the Alphabetical key.
  EXPECT_EQ(Described(comparison), (std::vector<std::string>{"newly held Alt+Ctrl+T", "newly free Win+F12"}));
  // Counts are indexed like ResultChangeNames: one newly held, one newly free, none only in old or
  // only in new.
  EXPECT_EQ(comparison.Counts, (std::array<int, ResultChangeCount>{1, 1, 0, 0}));
  EXPECT_TRUE(comparison.Changed());
  // The newer rows are where the differences point.
  EXPECT_EQ(comparison.Differences[0].NewIndex, 4);
  // The entry is the newer row, so it reads Yes.
  EXPECT_EQ(comparison.Differences[0].Entry.Cells[2], "Yes");
  EXPECT_EQ(comparison.Differences[1].NewIndex, 0);

  // Sorting either set another way changes nothing.
  std::vector<std::string> reversed(newer.rbegin(), newer.rend());
  // Reversing the newer rows or shuffling the older ones leaves the described list as it was, so
  // matching goes by combination and the output keeps an order of its own.
  EXPECT_EQ(Described(CompareResults(Parse(older), Parse(reversed))), Described(comparison));
  std::vector<std::string> shuffled = {older[3], older[0], older[4], older[2], older[1]};
  EXPECT_EQ(Described(CompareResults(Parse(shuffled), Parse(newer))), Described(comparison));

  // shuffled holds the older rows in another order, so nothing changed and all four counts are
  // zero, as the value-initialized array states.
  const TResultsComparison same = CompareResults(Parse(older), Parse(shuffled));
  EXPECT_FALSE(same.Changed());
  EXPECT_EQ(same.Counts, (std::array<int, ResultChangeCount>{}));
}

// Results of other chords and groups: rows in one set only, held or free.
TEST(ResultsCompare, RowsOfOtherChordsAndGroupsStandInOneSetOnly) {
  const std::vector<std::string> older = {"Win\tA\tNo\t65\tAlphabetical\t1", "Win\tF1\tYes\t112\tFunction key\t1",
                                          "Win\tF2\tNo\t113\tFunction key\t1"};
  const std::vector<std::string> newer = {"Win\tA\tYes\t65\tAlphabetical\t1", "Ctrl\tA\tNo\t65\tAlphabetical\t1",
                                          "Win\t1\tNo\t49\tNumber\t1",
                                          "(no modifier)\tEsc\tYes\t27\tNavigation and control\t0"};
  const TResultsComparison comparison = CompareResults(Parse(older), Parse(newer));
  // Win+A turned held; Ctrl+A, Win+1 and Esc are only in the newer set, and Win+F1 and Win+F2 only
  // in the older. As in the first test, the listing runs group by group in the enumeration's order
  // (Alphabetical, Function key, Navigation and control, Number), not by row.
  EXPECT_EQ(Described(comparison),
            (std::vector<std::string>{"only in new Ctrl+A", "newly held Win+A", "only in old Win+F1",
                                      "only in old Win+F2", "only in new Esc", "only in new Win+1"}));
  // One newly held, none newly free, two only in old, three only in new.
  EXPECT_EQ(comparison.Counts, (std::array<int, ResultChangeCount>{1, 0, 2, 3}));
  for (const TResultDifference& difference : comparison.Differences) {
    // A difference only in the older set has no newer row, so its NewIndex is negative; every
    // other kind points at one.
    EXPECT_EQ(difference.NewIndex < 0, difference.Change == rcOnlyInOld) << CombinationTextOf(difference.Entry);
  }
  // An only-in-old difference carries the older row: Win+F1 was held there.
  EXPECT_EQ(comparison.Differences[2].Entry.Cells[2], "Yes") << "the older row, as it was";

  // Nothing on one side: every row of the other stands alone.
  EXPECT_EQ(CompareResults({}, Parse(newer)).Counts[rcOnlyInNew], 4);
  EXPECT_EQ(CompareResults(Parse(older), {}).Counts[rcOnlyInOld], 3);
}

// Keys the layout has no code for are all written with code 0 and no name.
TEST(ResultsCompare, ACombinationWrittenTwiceIsMatchedOccurrenceByOccurrence) {
  // Two rows with the same combination; the empty key cell gives the combination text "Alt+(key
  // code 0)".
  const std::string noKey = "Alt\t\tNo\t0\tPunctuation\t1";
  const std::string noKeyHeld = "Alt\t\tYes\t0\tPunctuation\t1";
  // Older has free, free; newer has free, held, free. The nth occurrence in one set meets the nth
  // in the other: newer row 1 meets older row 1 and turned held, while newer row 2 has no partner
  // and stands only in new.
  const TResultsComparison comparison = CompareResults(Parse({noKey, noKey}), Parse({noKey, noKeyHeld, noKey}));
  EXPECT_EQ(Described(comparison),
            (std::vector<std::string>{"newly held Alt+(key code 0)", "only in new Alt+(key code 0)"}));
  EXPECT_EQ(comparison.Differences[0].NewIndex, 1);
  EXPECT_EQ(comparison.Differences[1].NewIndex, 2);
}

}  // namespace
}  // namespace qv

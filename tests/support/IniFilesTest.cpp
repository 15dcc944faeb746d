/*
 * Exercises TMemIniFile and TIniFile through the TCustomIniFile interface. Most tests run the same
 * checks on both kinds, taken from case tables. Reading cases cover encodings, line ends, blanks,
 * comments, duplicates and odd bytes. Writing cases compare the whole file afterwards byte for
 * byte, so untouched lines must survive exactly. TIniFile is expected to go to disk on every call,
 * while TMemIniFile reads once at construction and writes only on UpdateFile. Further tests cover
 * write errors and unreadable paths, including Win32 sharing locks and POSIX permissions, checking
 * the raised message and that no file or temporary file is changed or left behind.
 */
#include "support/IniFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/TargetOS.h"
#include "common/TempFolder.h"
#include "common/Unprivileged.h"
#include "platform/Text.h"
#include "support/SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

using qv::testing::EntryNames;
using qv::testing::PathText;
using qv::testing::ReadBytes;
using qv::testing::TTempFolder;
using qv::testing::WriteBytes;

enum class TIniKind { Mem, File };

// Only used to label SCOPED_TRACE output.
const char* KindName(TIniKind Kind) { return Kind == TIniKind::Mem ? "TMemIniFile" : "TIniFile"; }

// Returning the base pointer lets one loop body run identical checks on both kinds.
std::unique_ptr<TCustomIniFile> OpenIni(TIniKind Kind, const std::string& Path) {
  if (Kind == TIniKind::Mem) return std::make_unique<TMemIniFile>(Path);
  return std::make_unique<TIniFile>(Path);
}

constexpr TIniKind BothKinds[] = {TIniKind::Mem, TIniKind::File};

// The bytes of a UTF-16 text with its byte-order mark.
std::string Utf16(std::u16string_view Text, bool BigEndian) {
  // The byte-order mark comes first, then each code unit is split into two bytes in the chosen
  // order; for example u'A' (0x0041) gives 0x41 0x00 little-endian and 0x00 0x41 big-endian.
  // Characters outside the BMP are already two units in a char16_t literal, so no surrogate
  // handling is needed here.
  std::string Bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t Unit : Text) {
    const char High = static_cast<char>(Unit >> 8);
    const char Low = static_cast<char>(Unit & 0xFF);
    Bytes += BigEndian ? High : Low;
    Bytes += BigEndian ? Low : High;
  }
  return Bytes;
}

// Lines the library adds end with LineBreak, while existing lines keep their own line ends;
// expectations join the two.
const std::string LB = LineBreak;
// The same break as UTF-16 code units, for expectations of UTF-16 files.
const std::u16string LB16 = TargetIsWindows ? u"\r\n" : u"\n";
// A default no file contains, so a missing key cannot be mistaken for an empty value.
const std::string Absent = "<absent>";

class IniFilesTest : public ::testing::Test {
 protected:
  // Each test gets its own fixture instance and so its own TTempFolder.
  TTempFolder Temp;
};

// --- reading ---------------------------------------------------------------

struct TReadCase {
  const char* Name;
  // Written verbatim before the case runs; an empty string still creates the file.
  std::optional<std::string> Bytes;              // nullopt: no file at all
  std::vector<std::vector<std::string>> Values;  // section, key, expected value (Absent: the default)
  // Expected ReadSections result, in file order.
  std::vector<std::string> Sections;
  std::vector<std::string> FirstSectionKeys;  // ReadSection of Sections[0]
};

std::vector<TReadCase> ReadCases() {
  // 1 << 20 = 1048576 characters, far longer than any ordinary line buffer.
  const std::string LongValue(1 << 20, 'x');
  // The literal holds embedded zero bytes; it becomes a std::string below with an explicit length
  // of sizeof minus the terminator, since construction from the pointer alone would stop at the
  // first zero.
  static const char Binary[] = "\0\x01[A]\x02\r\n\x7F\x80\x81 garbage\r\nk=v\0\r\n";
  return {
      {"UTF-8 BOM, CR LF",
       "\xEF\xBB\xBF[Main]\r\nName=Wert \xC3\xA4\r\nCount=3\r\n",
       {{"Main", "Name", "Wert \xC3\xA4"}, {"Main", "Count", "3"}, {"Main", "Other", Absent}},
       {"Main"},
       {"Name", "Count"}},
      {"UTF-16 LE BOM with a character outside the BMP",
       Utf16(u"[Main]\r\nName=Wert \u00E4\r\n[\u00DCn\u00EFcode]\r\nK=\U0001D11E\r\n", false),
       {{"Main", "Name", "Wert \xC3\xA4"},
        {"\xC3\x9Cn\xC3\xAF"
         "code",
         "K", "\xF0\x9D\x84\x9E"}},
       {"Main",
        "\xC3\x9Cn\xC3\xAF"
        "code"},
       {"Name"}},
      {"UTF-16 BE BOM, odd trailing byte, no final line end",
       Utf16(u"[A]\nk=v", true) + "\x01",
       {{"A", "k", "v"}},
       {"A"},
       {"k"}},
      {"LF and lone CR line ends", "[A]\nx=1\r[B]\ry=2\n", {{"A", "x", "1"}, {"B", "y", "2"}}, {"A", "B"}, {"x"}},
      {"blanks around names and values",
       "  [ Main Section ]  \r\n \t Key One \t=\t value with  inner  blanks \t\r\nempty=\r\n",
       {{"Main Section", "Key One", "value with  inner  blanks"}, {"Main Section", "empty", ""}},
       {"Main Section"},
       {"Key One", "empty"}},
      {"comments, lines without '=', keys before the first section",
       "; top=comment\norphan=1\n[A]\n;k=hidden\n  ; indented=comment\njust some words\nk=v\n",
       {{"A", "k", "v"}, {"A", ";k", Absent}, {"A", "orphan", Absent}, {"A", "just some words", Absent}},
       {"A"},
       {"k"}},
      {"duplicate sections merge, the first key wins",
       "[A]\nx=1\nx=2\n[B]\ny=2\n[a]\nX=9\nz=3\n",
       {{"A", "x", "1"}, {"A", "z", "3"}, {"B", "y", "2"}},
       {"A", "B"},
       {"x", "z"}},
      {"values keep their quotes",
       "[A]\nq=\"quoted\"\ns='single'\n",
       {{"A", "q", "\"quoted\""}, {"A", "s", "'single'"}},
       {"A"},
       {"q", "s"}},
      {"a very long line",
       "[A]\nlong=" + LongValue + "\nafter=1",
       {{"A", "long", LongValue}, {"A", "after", "1"}},
       {"A"},
       {"long", "after"}},
      {"invalid UTF-8 is read in the system code page",
       "[A]\nk=caf\xE9\nnext=1\n",
       {{"A", "k", platform::AnsiToUtf8("caf\xE9")}, {"A", "next", "1"}},
       {"A"},
       {"k", "next"}},
      {"binary bytes", std::string(Binary, sizeof Binary - 1), {{"A", "k", "v"}}, {"A"}, {"k"}},
      {"empty file", "", {{"A", "k", Absent}}, {}, {}},
      {"no file", std::nullopt, {{"A", "k", Absent}}, {}, {}},
  };
}

TEST_F(IniFilesTest, ReadsEveryKindOfFile) {
  const std::string Path = Temp.Text("read.ini");
  for (const TReadCase& Case : ReadCases()) {
    // Cleared before every case so the "no file" case really has none.
    std::filesystem::remove(Temp / "read.ini");
    if (Case.Bytes) WriteBytes(Temp / "read.ini", *Case.Bytes);
    for (const TIniKind Kind : BothKinds) {
      SCOPED_TRACE(std::string(Case.Name) + " / " + KindName(Kind));
      const auto Ini = OpenIni(Kind, Path);
      for (const auto& Value : Case.Values) {
        EXPECT_EQ(Ini->ReadString(Value[0], Value[1], Absent), Value[2]) << Value[0] << "/" << Value[1];
      }
      // Seeded with a stale entry to show ReadSections replaces the list rather than appending to
      // it.
      std::vector<std::string> Names{"stale"};
      Ini->ReadSections(Names);
      EXPECT_EQ(Names, Case.Sections);
      if (!Case.Sections.empty()) {
        // The same vector is reused, which again requires ReadSection to clear it first.
        Ini->ReadSection(Case.Sections[0], Names);
        EXPECT_EQ(Names, Case.FirstSectionKeys);
      }
      // A missing section yields an empty list, not an error.
      Ini->ReadSection("Missing", Names);
      EXPECT_TRUE(Names.empty());
    }
  }
}

TEST_F(IniFilesTest, ReadIntegerTakesSignedDecimalAndHexadecimalOnly) {
  constexpr int Default = 12345;
  struct TCase {
    const char* Text;
    int Expected;
  };
  const TCase Cases[] = {
      {"42", 42},
      {"-42", -42},
      {"0", 0},
      {" 7 ", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$FF", 255},
      {"$7FFFFFFF", INT_MAX},
      {"$FFFFFFFF", -1},
      {"$100000000", Default},
      {"2147483647", INT_MAX},
      {"2147483648", Default},
      {"-2147483648", INT_MIN},
      {"-2147483649", Default},
      {"99999999999999999999", Default},
      {"", Default},
      {"abc", Default},
      {"12abc", Default},
      {"1 2", Default},
      {"1.5", Default},
      {"$", Default},
      {"0x", Default},
      {"-", Default},
      {"$-1", Default},
      {"0x1G", Default},
      // An optional sign before either form.
      {"+5", 5},
      {"-12", -12},
      {"-$10", -16},
      {"-0x10", -16},
      {"+0X1f", 31},
      {"+$FFFFFFFF", -1},
      {"+2147483647", INT_MAX},
      {"+2147483648", Default},
      {"-$80000000", INT_MIN},
      {"-$80000001", Default},
      {"-$FFFFFFFF", Default},
      {"+", Default},
      {"-$", Default},
      {"+0x", Default},
      {"+-5", Default},
      {"-+5", Default},
      {"--5", Default},
      {"- 5", Default},
      {"$+1", Default},
      {"0x-10", Default},
      {"5-", Default},
  };
  std::string File = "[Int]\n";
  // Keys are "0k", "1k" and so on, so each case text is stored verbatim as a value, blanks
  // included.
  for (std::size_t i = 0; i < std::size(Cases); ++i) File += std::to_string(i) + "k=" + Cases[i].Text + "\n";
  WriteBytes(Temp / "int.ini", File);
  for (const TIniKind Kind : BothKinds) {
    const auto Ini = OpenIni(Kind, Temp.Text("int.ini"));
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
      SCOPED_TRACE(std::string(KindName(Kind)) + " '" + Cases[i].Text + "'");
      // The table sets out the rules: an optional single sign, then decimal, "$" hex or "0x" hex,
      // within 32 bits. "$FFFFFFFF" yields -1 while "$100000000" yields the default. Decimal must
      // stay in int range, so "2147483648" yields the default while "-2147483648" yields INT_MIN.
      // Any stray character makes the whole value the default.
      EXPECT_EQ(Ini->ReadInteger("Int", std::to_string(i) + "k", Default), Cases[i].Expected);
    }
    EXPECT_EQ(Ini->ReadInteger("Int", "missing", Default), Default);
  }
}

TEST_F(IniFilesTest, ReadBoolIsReadIntegerNotZero) {
  struct TCase {
    const char* Key;
    std::optional<bool> Expected;  // nullopt: the default
  };
  const TCase Cases[] = {{"zero", false},          {"hexzero", false}, {"one", true},
                         {"minus", true},          {"two", true},      {"word", std::nullopt},
                         {"missing", std::nullopt}};
  WriteBytes(Temp / "bool.ini", "[B]\nzero=0\nhexzero=$0\none=1\nminus=-1\ntwo=2\nword=true\n");
  for (const TIniKind Kind : BothKinds) {
    const auto Ini = OpenIni(Kind, Temp.Text("bool.ini"));
    for (const TCase& Case : Cases) {
      // Both defaults are tried, so the parsed cases must ignore the default while "word" and
      // "missing" must return it.
      for (const bool Default : {false, true}) {
        SCOPED_TRACE(std::string(KindName(Kind)) + " " + Case.Key + (Default ? " default true" : " default false"));
        EXPECT_EQ(Ini->ReadBool("B", Case.Key, Default), Case.Expected.value_or(Default));
      }
    }
  }
}

TEST_F(IniFilesTest, NamesCompareWithoutRegardToCase) {
  WriteBytes(Temp / "case.ini",
             "[Options]\nShowGrid=1\n[\xC3\x84rger]\n\xC3\x96l=ja\n[Empty]\n; nothing here\n[Blank]\n");
  for (const TIniKind Kind : BothKinds) {
    SCOPED_TRACE(KindName(Kind));
    const auto Ini = OpenIni(Kind, Temp.Text("case.ini"));
    EXPECT_EQ(Ini->ReadString("OPTIONS", "showgrid", Absent), "1");
    EXPECT_EQ(Ini->ReadString("\xC3\xA4RGER", "\xC3\xB6L", Absent), "ja");
    EXPECT_TRUE(Ini->SectionExists("options"));
    EXPECT_TRUE(Ini->SectionExists("\xC3\xA4rger"));
    // SectionExists needs a key, yet ReadSections below still lists both keyless sections.
    EXPECT_FALSE(Ini->SectionExists("Empty")) << "a section without keys";
    EXPECT_FALSE(Ini->SectionExists("Missing"));
    EXPECT_TRUE(Ini->ValueExists("options", "SHOWGRID"));
    // Key names must match in full; a prefix does not count.
    EXPECT_FALSE(Ini->ValueExists("options", "Show"));
    EXPECT_FALSE(Ini->ValueExists("Missing", "ShowGrid"));
    std::vector<std::string> Sections;
    Ini->ReadSections(Sections);
    EXPECT_EQ(Sections, (std::vector<std::string>{"Options", "\xC3\x84rger", "Empty", "Blank"}));
  }
}

// --- writing ---------------------------------------------------------------

struct TWriteCase {
  const char* Name;
  std::optional<std::string> Before;  // nullopt: no file yet
  // Applied once to each freshly opened ini object.
  std::function<void(TCustomIniFile&)> Change;
  std::optional<std::string> After;  // nullopt: still no file
};

// In the first case the whole key line is rewritten, so the " ; no comment" part is shown to be
// part of the old value and not kept. Other lines, including comments and lines without '=', stay
// byte for byte.
std::vector<TWriteCase> WriteCases() {
  return {
      {"changing a key keeps every other byte",
       "; settings\r\n[A]\r\nx = 1 ; no comment\r\n\r\n; about B\r\n[B]\r\ny=2\r\nno equals here\r\n",
       [](TCustomIniFile& Ini) { Ini.WriteString("a", "X", "5"); },
       "; settings\r\n[A]\r\nx=5\r\n\r\n; about B\r\n[B]\r\ny=2\r\nno equals here\r\n"},
      {"a new key goes after the last key of its section", "[A]\nx=1\n\n; about B\n[B]\ny=2\n",
       [](TCustomIniFile& Ini) { Ini.WriteString("A", "new", "v"); },
       "[A]\nx=1\nnew=v" + LB + "\n; about B\n[B]\ny=2\n"},
      {"a new section goes to the end, after a blank line", "[A]\r\nx=1",
       [](TCustomIniFile& Ini) { Ini.WriteString("B", "k", "v"); }, "[A]\r\nx=1" + LB + LB + "[B]" + LB + "k=v" + LB},
      {"the first write creates the file", std::nullopt,
       [](TCustomIniFile& Ini) {
         // Written in this order, the keys appear in the file in the same order, with integers and
         // booleans as decimal text.
         Ini.WriteString("S", "k", "v");
         Ini.WriteInteger("S", "n", -12);
         Ini.WriteBool("S", "yes", true);
         Ini.WriteBool("S", "no", false);
       },
       "[S]" + LB + "k=v" + LB + "n=-12" + LB + "yes=1" + LB + "no=0" + LB},
      {"duplicate sections: the key where reads find it, new keys in the first", "[A]\nx=1\n[B]\n[a]\ny=2\n",
       [](TCustomIniFile& Ini) {
         // "y" exists only in the duplicate [a], so it is updated there; "z" is new and goes into
         // the first [A], right after x=1.
         Ini.WriteString("A", "y", "3");
         Ini.WriteString("A", "z", "4");
       },
       "[A]\nx=1\nz=4" + LB + "[B]\n[a]\ny=3\n"},
      {"EraseSection removes every occurrence with its lines", "[A]\nx=1\n; a comment\n[B]\ny=2\n[a]\nz=3\n",
       [](TCustomIniFile& Ini) { Ini.EraseSection("a"); }, "[B]\ny=2\n"},
      {"DeleteKey removes duplicates too", "[A]\nx=1\nX=2\nk=3\n[a]\nx=4\n",
       [](TCustomIniFile& Ini) { Ini.DeleteKey("A", "x"); }, "[A]\nk=3\n[a]\n"},
      // The characters at both ends of the surrogate pairs' range.
      {"a UTF-16 LE file stays UTF-16 LE", Utf16(u"[A]\r\nx=1\r\n", false),
       [](TCustomIniFile& Ini) {
         // The value's UTF-8 bytes must appear in the file as the UTF-16 LE units of the expected
         // literal, including surrogate pairs.
         Ini.WriteString("A", "\xC3\xBC", "\xEF\xBF\xBF\xF0\x90\x80\x80\xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF");
       },
       Utf16(u"[A]\r\nx=1\r\n\u00FC=\uFFFF\U00010000\U0001D11E\U0010FFFF" + LB16, false)},
      {"a UTF-16 BE file stays UTF-16 BE", Utf16(u"[A]\r\nx=1\r\n", true),
       [](TCustomIniFile& Ini) { Ini.WriteString("A", "x", "\xF0\x90\x80\x80"); },
       Utf16(u"[A]\r\nx=\U00010000\r\n", true)},
      {"a UTF-8 BOM stays", "\xEF\xBB\xBF[A]\nx=1\n",
       [](TCustomIniFile& Ini) { Ini.WriteString("A", "x", "\xC3\xA4"); }, "\xEF\xBB\xBF[A]\nx=\xC3\xA4\n"},
      {"bytes of another code page survive in untouched lines", "[A]\n; caf\xE9\nx=1\n",
       [](TCustomIniFile& Ini) { Ini.WriteString("A", "x", "2"); }, "[A]\n; caf\xE9\nx=2\n"},
      {"erasing what is absent creates no file", std::nullopt,
       [](TCustomIniFile& Ini) {
         // Neither call may create a file when nothing is there to erase.
         Ini.EraseSection("A");
         Ini.DeleteKey("A", "k");
       },
       std::nullopt},
  };
}

TEST_F(IniFilesTest, WritesChangeOnlyWhatTheyMust) {
  const std::filesystem::path Path = Temp / "write.ini";
  for (const TWriteCase& Case : WriteCases()) {
    for (const TIniKind Kind : BothKinds) {
      SCOPED_TRACE(std::string(Case.Name) + " / " + KindName(Kind));
      // Removed for each kind, because the previous kind has already written the file.
      std::filesystem::remove(Path);
      if (Case.Before) WriteBytes(Path, *Case.Before);
      const auto Ini = OpenIni(Kind, PathText(Path));
      Case.Change(*Ini);
      // TIniFile has already written; TMemIniFile writes only here, and only in cases that expect
      // a file.
      if (Kind == TIniKind::Mem && Case.After) static_cast<TMemIniFile&>(*Ini).UpdateFile();
      // ASSERT stops the case before ReadBytes touches a file that should not exist.
      ASSERT_EQ(std::filesystem::exists(Path), Case.After.has_value());
      if (Case.After) {
        EXPECT_EQ(ReadBytes(Path), *Case.After);
      }
      // Only the ini file may remain in the folder.
      EXPECT_EQ(EntryNames(Temp.Path()).size(), Case.After ? 1u : 0u) << "no temporary file is left";
    }
  }
}

TEST_F(IniFilesTest, IniFileGoesToTheFileOnEveryCall) {
  const std::filesystem::path Path = Temp / "live.ini";
  TIniFile Ini(PathText(Path));
  Ini.WriteString("S", "k", "1");
  EXPECT_EQ(ReadBytes(Path), "[S]" + LB + "k=1" + LB) << "written at once";
  // A change made behind the object's back must show up on its next read.
  WriteBytes(Path, "[S]\nk=changed elsewhere\n");
  EXPECT_EQ(Ini.ReadString("S", "k", ""), "changed elsewhere");
  Ini.WriteString("S", "j", "2");
  // The new line gets LineBreak while the externally written line keeps its bare \n.
  EXPECT_EQ(ReadBytes(Path), "[S]\nk=changed elsewhere\nj=2" + LB);
}

TEST_F(IniFilesTest, MemIniFileReadsOnceAndWritesOnlyOnUpdate) {
  const std::filesystem::path Path = Temp / "mem.ini";
  WriteBytes(Path, "[S]\nk=1\n");
  TMemIniFile Ini(PathText(Path));
  // Made after construction, this change must not be seen, since the contents were read in the
  // constructor.
  WriteBytes(Path, "[S]\nk=changed elsewhere\n");
  EXPECT_EQ(Ini.ReadString("S", "k", ""), "1");
  Ini.WriteString("S", "k", "2");
  EXPECT_EQ(Ini.ReadString("S", "k", ""), "2");
  // The write is so far only in memory; the file still holds the external change.
  EXPECT_EQ(ReadBytes(Path), "[S]\nk=changed elsewhere\n");
  Ini.UpdateFile();
  EXPECT_EQ(ReadBytes(Path), "[S]\nk=2\n");
}

// --- failing writes ---------------------------------------------------------

// 0 when Write raised the INI write error naming Path, else a code saying what happened.
int WriteErrorOutcome(const std::function<void()>& Write, const std::string& Path) {
  try {
    Write();
  } catch (const EIniFileException& E) {
    return E.Message() == "Unable to write to " + Path ? 0 : 2;
  } catch (...) {
    return 3;
  }
  return 1;
}

TEST_F(IniFilesTest, WriteIntoAMissingFolderRaises) {
  const std::string Path = PathText(Temp / "missing" / "config.ini");
  // A temporary TIniFile is enough, since it writes during WriteString.
  EXPECT_EQ(WriteErrorOutcome([&] { TIniFile(Path).WriteString("S", "k", "v"); }, Path), 0);
  EXPECT_EQ(WriteErrorOutcome(
                [&] {
                  TMemIniFile Ini(Path);
                  Ini.WriteString("S", "k", "v");
                  Ini.UpdateFile();
                },
                Path),
            0);
  // The write must not create the missing "missing" folder either.
  EXPECT_TRUE(EntryNames(Temp.Path()).empty());
}

// Whatever stands in the way of reading is named, and nothing is written over
// it; a missing file, or a missing folder on its way, is no problem.
TEST_F(IniFilesTest, ReadProblemsAreNamedAndNothingIsWrittenOverThem) {
  // A folder whose name looks like an ini file.
  std::filesystem::create_directory(Temp / "folder.ini");
  WriteBytes(Temp / "file", "x");
  std::string AtLimit = "[S]\nk=v\n;";
  // A valid section followed by a comment padded with 'x' to exactly MaxIniFileSize bytes;
  // over.ini gets one byte more.
  AtLimit.resize(MaxIniFileSize, 'x');
  WriteBytes(Temp / "limit.ini", AtLimit);
  WriteBytes(Temp / "over.ini", AtLimit + "x");
  // Reading below a regular file names that file, not the path asked for.
  const std::string NotAFolder = Temp.Text("file") + " is a file, not a folder";
  const struct {
    std::string Path;
    std::string Reason;  // empty: it can be read
  } Cases[] = {
      {Temp.Text("missing.ini"), ""},
      {PathText(Temp / "missing" / "deeper" / "x.ini"), ""},
      {Temp.Text("limit.ini"), ""},
      {Temp.Text("folder.ini"), "it is a folder"},
      {PathText(Temp / "file" / "x.ini"), NotAFolder},
      {PathText(Temp / "file" / "deeper" / "x.ini"), NotAFolder},
      {Temp.Text("over.ini"), "it is larger than 4 MB, too large for a settings file"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    if (Case.Reason.empty()) {
      EXPECT_EQ(IniFileReadProblem(Case.Path), "");
      continue;
    }
    EXPECT_EQ(IniFileReadProblem(Case.Path), "Unable to read " + Case.Path + ": " + Case.Reason);
    // For an unreadable path, the memory copy starts empty and must refuse to write itself back.
    TMemIniFile Ini(Case.Path);
    EXPECT_EQ(Ini.ReadString("S", "k", Absent), Absent);
    Ini.WriteString("S", "k", "new");
    EXPECT_EQ(WriteErrorOutcome([&] { Ini.UpdateFile(); }, Case.Path), 0);
    // TIniFile likewise reads nothing and must refuse the write rather than replace the file.
    EXPECT_EQ(TIniFile(Case.Path).ReadString("S", "k", Absent), Absent);
    EXPECT_EQ(WriteErrorOutcome([&] { TIniFile(Case.Path).WriteString("S", "k", "new"); }, Case.Path), 0);
  }
  EXPECT_EQ(TMemIniFile(Temp.Text("limit.ini")).ReadString("S", "k", Absent), "v") << "a file at the limit is read";
  // None of the refused writes may have changed or added anything.
  EXPECT_EQ(ReadBytes(Temp / "over.ini"), AtLimit + "x");
  EXPECT_EQ(ReadBytes(Temp / "file"), "x");
  EXPECT_TRUE(std::filesystem::is_empty(Temp / "folder.ini"));
  EXPECT_EQ(EntryNames(Temp.Path()), (std::set<std::string>{"file", "folder.ini", "limit.ini", "over.ini"}));
}

#ifdef _WIN32

TEST_F(IniFilesTest, Win32WriteToAFileHeldOpenRaisesAndKeepsIt) {
  const std::filesystem::path Path = Temp / "config.ini";
  const std::string Old = "; mine\r\n[S]\r\nk=old\r\n";
  WriteBytes(Path, Old);
  // Unshared, the file cannot even be read; shared for reading, it cannot be replaced.
  for (const DWORD ShareMode : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    SCOPED_TRACE(ShareMode);
    const HANDLE Holder =
        CreateFileW(Path.c_str(), GENERIC_READ, ShareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteErrorOutcome([&] { TIniFile(PathText(Path)).WriteString("S", "k", "new"); }, PathText(Path)), 0);
    // Closed before the check, so ReadBytes can open the file.
    CloseHandle(Holder);
    EXPECT_EQ(ReadBytes(Path), Old);
    // A refused write must leave no temporary file behind.
    EXPECT_EQ(EntryNames(Temp.Path()), std::set<std::string>{"config.ini"});
  }
}

// What a memory copy made while the file could not be read holds is not the
// file: it is never written back, even once the file is free again.
TEST_F(IniFilesTest, Win32MemIniFileNeverWritesBackAFileItCouldNotRead) {
  const std::filesystem::path Path = Temp / "config.ini";
  const std::string Old = "; mine\r\n[S]\r\nk=old\r\n";
  WriteBytes(Path, Old);
  const HANDLE Holder =
      CreateFileW(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Holder, INVALID_HANDLE_VALUE);
  // Constructed while the file is held without sharing, so its read fails.
  TMemIniFile Unread(PathText(Path));
  // Once the handle is closed, the file is free, yet UpdateFile must still refuse.
  CloseHandle(Holder);
  EXPECT_EQ(Unread.ReadString("S", "k", Absent), Absent);
  Unread.WriteString("S", "k", "new");
  EXPECT_EQ(WriteErrorOutcome([&] { Unread.UpdateFile(); }, PathText(Path)), 0);
  EXPECT_EQ(ReadBytes(Path), Old);

  // A copy made after the lock is gone reads normally, and its write replaces only the changed
  // line.
  TMemIniFile Read(PathText(Path));
  Read.WriteString("S", "k", "new");
  Read.UpdateFile();
  EXPECT_EQ(ReadBytes(Path), "; mine\r\n[S]\r\nk=new\r\n");
}

#else

using testing::RunUnprivileged;

class PosixIniFilesTest : public IniFilesTest {
 protected:
  // A root-owned folder holding config.ini, with the given modes.
  std::string MakeConfig(mode_t FolderMode, mode_t FileMode, const std::string& Contents) {
    // Created under Temp, so the whole tree lies within the test's own folder.
    const std::filesystem::path Folder = Temp / "folder";
    std::filesystem::create_directory(Folder);
    WriteBytes(Folder / "config.ini", Contents);
    const std::string Path = PathText(Folder / "config.ini");
    // The file's mode is set before the folder's, because a folder mode without search permission
    // would stop chmod from reaching the file.
    EXPECT_EQ(chmod(Path.c_str(), FileMode), 0);
    EXPECT_EQ(chmod(PathText(Folder).c_str(), FolderMode), 0);
    return Path;
  }
};

TEST_F(PosixIniFilesTest, WriteIntoAReadOnlyFolderRaisesAndKeepsTheFile) {
  const std::string Old = "; mine\n[S]\nk=old\n";
  // The folder mode 0555 allows no writing, so the file cannot be replaced and no temporary file
  // can be made there.
  const std::string Path = MakeConfig(0555, 0644, Old);
  struct stat Info;
  ASSERT_EQ(stat(PathText(Temp / "folder").c_str(), &Info), 0);
  // These checks confirm the modes took effect and that the folder belongs to the effective user.
  ASSERT_EQ(Info.st_mode & 0777, 0555u);
  ASSERT_EQ(Info.st_uid, geteuid());

  EXPECT_EQ(
      RunUnprivileged([&] { return WriteErrorOutcome([&] { TIniFile(Path).WriteString("S", "k", "new"); }, Path); }),
      0);
  EXPECT_EQ(ReadBytes(Path), Old);
  EXPECT_EQ(EntryNames(Temp / "folder"), std::set<std::string>{"config.ini"});
}

// Replacing a file that could not be read would lose everything in it, though
// the folder would allow it.
TEST_F(PosixIniFilesTest, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string Old = "[S]\nk=old\n";
  // The folder would allow replacing the file, but the file mode 0000 allows no reading.
  const std::string Path = MakeConfig(0777, 0000, Old);
  EXPECT_EQ(
      RunUnprivileged([&] { return WriteErrorOutcome([&] { TIniFile(Path).WriteString("S", "k", "new"); }, Path); }),
      0);
  EXPECT_EQ(RunUnprivileged([&] {
              TMemIniFile Ini(Path);
              // 10 flags a read that should have failed; it stays distinct from
              // WriteErrorOutcome's codes.
              if (Ini.ReadString("S", "k", Absent) != Absent) return 10;
              Ini.WriteString("S", "k", "new");
              return WriteErrorOutcome([&] { Ini.UpdateFile(); }, Path);
            }),
            0);
  EXPECT_EQ(ReadBytes(Path), Old);
  EXPECT_EQ(EntryNames(Temp / "folder"), std::set<std::string>{"config.ini"});
}

#endif

}  // namespace
}  // namespace qv

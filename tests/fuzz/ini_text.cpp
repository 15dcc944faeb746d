// INI text in any encoding (UTF-8 with or without BOM, UTF-16 LE or BE, the
// system code page) and any line ends, read and changed as the program reads
// and changes its configuration files. Writing back what was read gives the
// same bytes, and a change shows in the next read without touching anything
// else.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "support/IniFiles.h"

namespace qv::fuzz {
namespace {

const std::string Path = "/home/user/.config/fuzz.ini";
const std::string Absent = "\x01 absent";

struct TEntry {
  std::string Section;
  std::string Key;
  std::string Value;
};

struct TSnapshot {
  std::vector<std::string> Sections;
  std::vector<TEntry> Entries;
};

TSnapshot Snapshot(TCustomIniFile& Ini) {
  TSnapshot Result;
  Ini.ReadSections(Result.Sections);
  for (const std::string& Section : Result.Sections) {
    std::vector<std::string> Keys;
    Ini.ReadSection(Section, Keys);
    for (const std::string& Key : Keys) {
      const std::string Value = Ini.ReadString(Section, Key, Absent);
      QV_FUZZ_CHECK(Value != Absent);
      QV_FUZZ_CHECK(Ini.ValueExists(Section, Key));
      // A number is read the same whatever the default.
      const int Number = Ini.ReadInteger(Section, Key, 0);
      QV_FUZZ_CHECK(Number == 0 || Ini.ReadInteger(Section, Key, 1) == Number);
      Result.Entries.push_back({Section, Key, Value});
    }
  }
  return Result;
}

// Every entry of Expected reads back as it is there, and there are no others.
void CheckReads(TCustomIniFile& Ini, const std::vector<TEntry>& Expected, std::size_t Count) {
  for (const TEntry& Entry : Expected) QV_FUZZ_CHECK(Ini.ReadString(Entry.Section, Entry.Key, Absent) == Entry.Value);
  QV_FUZZ_CHECK(Snapshot(Ini).Entries.size() == Count);
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace qv;
  using namespace qv::fuzz;
  const std::string Input = Bytes(Data, Size);
  TFuzzDesktop Desktop;
  Desktop.Files.Files[Path] = Input;

  TSnapshot Before;
  {
    TMemIniFile Ini(Path);
    Before = Snapshot(Ini);
    // Nothing changed: the same bytes go back, but for the odd last byte of a
    // UTF-16 file, which is no character.
    Ini.UpdateFile();
    std::string Expected = Input;
    const bool Utf16 =
        !Input.starts_with("\xEF\xBB\xBF") && (Input.starts_with("\xFF\xFE") || Input.starts_with("\xFE\xFF"));
    if (Utf16 && Expected.size() % 2 != 0) Expected.pop_back();
    QV_FUZZ_CHECK(Desktop.Files.Files[Path] == Expected);
  }

  // A new section with a new key goes to the end; a number written reads back.
  const int Number = -static_cast<int>(Size % 100000) * 7919;
  const std::string NewSection = "QvFuzz Section";
  {
    bool SectionWasThere = false;
    Desktop.Files.Files[Path] = Input;
    {
      TMemIniFile Ini(Path);
      SectionWasThere = Ini.SectionExists(NewSection);
      Ini.WriteString(NewSection, "QvFuzzKey", "new value");
      Ini.WriteInteger(NewSection, "QvFuzzNumber", Number);
      Ini.UpdateFile();
    }
    if (!SectionWasThere) {
      TMemIniFile Ini(Path);
      CheckReads(Ini, Before.Entries, Before.Entries.size() + 2);
      QV_FUZZ_CHECK(Ini.ReadString(NewSection, "QvFuzzKey", Absent) == "new value");
      QV_FUZZ_CHECK(Ini.ReadInteger(NewSection, "QvFuzzNumber", 1) == Number);
    }
  }

  if (Before.Entries.empty()) return 0;
  const TEntry& First = Before.Entries.front();

  // The first key changed, and a new key beside it.
  {
    Desktop.Files.Files[Path] = Input;
    bool NewKeyWasThere = false;
    {
      TMemIniFile Ini(Path);
      NewKeyWasThere = Ini.ValueExists(First.Section, "QvFuzzNewKey");
      Ini.WriteInteger(First.Section, First.Key, Number);
      Ini.WriteString(First.Section, "QvFuzzNewKey", "new value");
      Ini.UpdateFile();
    }
    if (!NewKeyWasThere) {
      std::vector<TEntry> Expected = Before.Entries;
      Expected.front().Value = std::to_string(Number);
      Expected.push_back({First.Section, "QvFuzzNewKey", "new value"});
      TMemIniFile Ini(Path);
      CheckReads(Ini, Expected, Expected.size());
      QV_FUZZ_CHECK(Ini.ReadInteger(First.Section, First.Key, 1) == Number);
    }
  }

  // The first key deleted: every other stays.
  {
    Desktop.Files.Files[Path] = Input;
    {
      TMemIniFile Ini(Path);
      Ini.DeleteKey(First.Section, First.Key);
      Ini.UpdateFile();
    }
    const std::vector<TEntry> Expected(Before.Entries.begin() + 1, Before.Entries.end());
    TMemIniFile Ini(Path);
    QV_FUZZ_CHECK(!Ini.ValueExists(First.Section, First.Key));
    CheckReads(Ini, Expected, Expected.size());
  }

  // The first section erased: every other stays.
  {
    Desktop.Files.Files[Path] = Input;
    {
      TMemIniFile Ini(Path);
      Ini.EraseSection(First.Section);
      Ini.UpdateFile();
    }
    std::vector<TEntry> Expected;
    for (const TEntry& Entry : Before.Entries) {
      if (Entry.Section != First.Section) Expected.push_back(Entry);
    }
    TMemIniFile Ini(Path);
    QV_FUZZ_CHECK(!Ini.SectionExists(First.Section));
    std::vector<std::string> Sections;
    Ini.ReadSections(Sections);
    QV_FUZZ_CHECK(Sections.size() + 1 == Before.Sections.size());
    CheckReads(Ini, Expected, Expected.size());
  }
  return 0;
}

#include "persist/gfRTTIEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/TempFolder.h"
#include "common/Unprivileged.h"
#include "model/QVdecl.h"
#include "persist/QVdeclTypes.h"
#include "persist/gfPropText.h"
#include "platform/TargetOS.h"
#include "support/SysUtils.h"
#include "support/gfExcept.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

using qv::testing::PathText;
using qv::testing::ReadBytes;
using qv::testing::TTempFolder;
using qv::testing::WriteBytes;

// The lines of a file as the INI layer writes them.
std::string Lines(std::initializer_list<const char*> List) {
  std::string Text;
  for (const char* Line : List) Text += std::string(Line) + LineBreak;
  return Text;
}

// --- a class tree ------------------------------------------------------------

class TItem : public TCollectionItem {
 public:
  std::string FName;
  int FSize = 0;
  QV_PUBLISHED(TItem, TCollectionItem, QV_PROP(Name, FName), QV_PROP(Size, FSize));
};

class TInner : public TPersistent {
 public:
  int FDepth = 7;
  TShortCut FKey{};
  QV_PUBLISHED(TInner, TPersistent, QV_PROP(Depth, FDepth), QV_PROP(Key, FKey));
};

class TNotPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TNotPersistent"; }
};

class TSample : public TPersistent {
 public:
  TSample() {
    FLines->Add("one");
    FLines->Add("");
    FLines->Add("three \"3\"");
    AddItem("first", 1);
    AddItem("second", 2);
    FInner->FKey = static_cast<TShortCut>(scCtrl | 0x41);
  }
  void AddItem(const std::string& Name, int Size) {
    auto& Item = static_cast<TItem&>(FItems->Add());
    Item.FName = Name;
    Item.FSize = Size;
  }

  int FCount = -5;
  bool FEnabled = true;
  TShowActiveFilter FFilter = afShowOnlyActive;
  TModChords FChords = {mcAlt, mcCtrlShift};
  TKeyGroups FGroups;
  double FRatio = 0.1;
  std::string FTitle = "a \"b\"";
  std::string FEmpty;
  TColor FColor = static_cast<TColor>(0x0000FF);
  TColor FTint = static_cast<TColor>(0x123456);
  TShortCut FHotKey = static_cast<TShortCut>(scShift | scCtrl | 0x74);
  char FLetter = 'Q';
  std::unique_ptr<TInner> FInner = std::make_unique<TInner>();
  std::unique_ptr<TStrings> FLines = std::make_unique<TStrings>();
  std::unique_ptr<TCollection> FItems = TCollection::Of<TItem>();
  TInner* FNone = nullptr;

  QV_PUBLISHED(TSample, TPersistent, QV_PROP(Count, FCount), QV_PROP(Enabled, FEnabled), QV_PROP(Filter, FFilter),
               QV_PROP(Chords, FChords), QV_PROP(Groups, FGroups), QV_PROP(Ratio, FRatio), QV_PROP(Title, FTitle),
               QV_PROP(Empty, FEmpty), QV_PROP(Color, FColor), QV_PROP(Tint, FTint), QV_PROP(HotKey, FHotKey),
               QV_PROP(Letter, FLetter), QV_PROP(Inner, FInner), QV_PROP(Lines, FLines), QV_PROP(Items, FItems),
               QV_PROP(None, FNone));
};

const std::string SampleLayout = Lines({
    "[S]",
    "Chords=mcAlt,mcCtrlShift",
    "Color=clRed",
    "Count=-5",
    "Empty=",
    "Enabled=True",
    "Filter=afShowOnlyActive",
    "Groups=",
    "HotKey=Shift+Ctrl+F5",
    "class.Inner=S.Inner",
    "class.Items=S.Items",
    "Letter=81",
    "class.Lines=S.Lines",
    "Ratio=0.1",
    "Tint=$00123456",
    "Title=a \"b\"",
    "",
    "[S.Inner]",
    "Depth=7",
    "Key=Ctrl+A",
    "",
    "[S.Items.collection]",
    "item1=S.Items.item1",
    "item2=S.Items.item2",
    "",
    "[S.Items.item1]",
    "Name=first",
    "Size=1",
    "",
    "[S.Items.item2]",
    "Name=second",
    "Size=2",
    "",
    "[S.Lines.strings]",
    "1=one",
    "2=",
    "3=three \"3\"",
});

class TWithInt64 : public TPersistent {
 public:
  int FA = 1;
  std::int64_t FBig = 2;
  int FC = 3;
  QV_PUBLISHED(TWithInt64, TPersistent, QV_PROP(A, FA), QV_PROP(Big, FBig), QV_PROP(C, FC));
};

class TWithForeign : public TPersistent {
 public:
  int FA = 1;
  std::unique_ptr<TNotPersistent> FForeign = std::make_unique<TNotPersistent>();
  QV_PUBLISHED(TWithForeign, TPersistent, QV_PROP(A, FA), QV_PROP(Foreign, FForeign));
};

// Links that may lead back to where they started.
class TNode : public TPersistent {
 public:
  int FValue = 0;
  TNode* FLeft = nullptr;
  TNode* FRight = nullptr;
  QV_PUBLISHED(TNode, TPersistent, QV_PROP(Value, FValue), QV_PROP(Left, FLeft), QV_PROP(Right, FRight));
};

// Shaped like the program's options.
class TOptionsLike : public TPersistent {
 public:
  TModChords FModChords = {mcWin, mcAltCtrl, mcAltWin, mcCtrlShift, mcCtrlWin, mcShiftWin};
  TShowActiveFilter FShowActiveFilter = afShowAll;
  TKeyGroups FKeyGroups = {kgAlpha, kgNum, kgPunct};
  bool FShowGridlines = false;
  QV_PUBLISHED(TOptionsLike, TPersistent, QV_PROP(ModChords, FModChords), QV_PROP(KeyGroups, FKeyGroups),
               QV_PROP(ShowGridlines, FShowGridlines), QV_PROP(ShowActiveFilter, FShowActiveFilter));
};

template <typename E>
void ExpectError(const std::function<void()>& Action, const std::string& Message) {
  try {
    Action();
    ADD_FAILURE() << "no error, expected: " << Message;
  } catch (const E& Error) {
    EXPECT_EQ(Error.Message(), Message);
  }
}

class IniEngineTest : public ::testing::Test {
 protected:
  std::string File(const std::string& Name = "config.ini") const { return PathText(Temp / Name); }
  std::string Store(TPersistent* Object, bool Quote = false, bool Smart = true) {
    TRTTIIniStoreEngine Engine;
    Engine.SetQuoteStrings(Quote);
    Engine.SetSmartProperties(Smart);
    Engine.IniStore(Object, File(), "S");
    return ReadBytes(Temp / "config.ini");
  }
  TTempFolder Temp;
};

// --- storing -------------------------------------------------------------------

TEST_F(IniEngineTest, StoreWritesTheTreeInNameOrderWithNestedSections) {
  TSample Sample;
  std::vector<std::string> Before;
  TRTTIIniStoreEngine Engine;
  EXPECT_EQ(Engine.PropKinds(), TTypeKinds::FromBits(0x50EFE));
  Engine.SetOnBeforeStore([&](TObject& Sender, TPersistent& AInstance) {
    EXPECT_EQ(&Sender, &Engine);
    Before.push_back(AInstance.ClassName());
  });
  Engine.IniStore(&Sample, File(), "S");
  EXPECT_EQ(ReadBytes(Temp / "config.ini"), SampleLayout);
  EXPECT_EQ(Before, (std::vector<std::string>{"TSample", "TInner", "TCollection", "TItem", "TItem", "TStrings"}));
}

TEST_F(IniEngineTest, QuotingAndSmartPropertiesChangeOnlyTheirValues) {
  struct TCase {
    bool Quote, Smart;
    std::vector<std::string> Expected;  // key=value lines that must appear
  };
  const TCase Cases[] = {
      {true,
       true,
       {"Title=\"a \"b\"\"", "Empty=\"\"", "1=\"one\"", "2=\"\"", "3=\"three \"3\"\"", "Name=\"first\"",
        "Color=clRed"}},
      {false, false, {"Color=255", "Tint=1193046", "HotKey=24692", "Key=16449", "Title=a \"b\"", "Empty="}},
  };
  for (const TCase& Case : Cases) {
    TSample Sample;
    const std::string Text = Store(&Sample, Case.Quote, Case.Smart);
    for (const std::string& Line : Case.Expected)
      EXPECT_NE(Text.find(LineBreak + Line + LineBreak), std::string::npos) << Line;
  }
}

TEST_F(IniEngineTest, ShrunkListsAndCollectionsLeaveNoStaleEntries) {
  TSample Sample;
  Store(&Sample);
  Sample.FLines->Delete(2);
  Sample.FLines->Delete(1);
  Sample.FItems->Delete(1);
  TMemIniFile Ini(File());
  TRTTIIniStoreEngine().IniStore(&Sample, &Ini, "S");
  std::vector<std::string> Keys;
  Ini.ReadSection("S.Lines.strings", Keys);
  EXPECT_EQ(Keys, std::vector<std::string>{"1"});
  Ini.ReadSection("S.Items.collection", Keys);
  EXPECT_EQ(Keys, std::vector<std::string>{"item1"});
}

TEST_F(IniEngineTest, AHandledPropertyIsNotWritten) {
  TSample Sample;
  TRTTIIniStoreEngine Engine;
  Engine.SetOnProperty([](TRTTIEngine&, TPersistent&, PPropInfo PropInfo, bool& Handled) {
    Handled = PropInfo->Name == "Count" || PropInfo->Name == "Inner";
  });
  TMemIniFile Ini(File());
  Engine.IniStore(&Sample, &Ini, "S");
  EXPECT_FALSE(Ini.ValueExists("S", "Count"));
  EXPECT_FALSE(Ini.ValueExists("S", "class.Inner"));
  EXPECT_FALSE(Ini.SectionExists("S.Inner"));
  EXPECT_EQ(Ini.ReadString("S", "Filter", ""), "afShowOnlyActive");
}

TEST_F(IniEngineTest, StoreFailuresRaiseTheirMessagesAndKeepWhatWasWritten) {
  TSample Sample;
  TWithInt64 WithInt64;
  TWithForeign WithForeign;
  struct TCase {
    TPersistent* Object;
    bool HasIni;
    const char* Section;
    std::string Message;
    std::vector<std::string> Keys;  // of section S afterwards
  };
  const TCase Cases[] = {
      {nullptr, true, "", "Cannot store instance using RTTI: Null section name", {}},
      {&Sample, false, "S", "Cannot store instance using RTTI: Null INI file", {}},
      {nullptr, true, "S", "Null instance", {}},
      {&WithInt64, true, "S", "Cannot store properties of type \"Int64\" (\"Big\")", {"A"}},
      {&WithForeign,
       true,
       "S",
       "Cannot store class properties that do not inherit from TPersistent (Foreign - TNotPersistent)",
       {"A"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Message);
    TMemIniFile Ini(File());
    ExpectError<ERTTIError>(
        [&] { TRTTIIniStoreEngine().IniStore(Case.Object, Case.HasIni ? &Ini : nullptr, Case.Section); }, Case.Message);
    std::vector<std::string> Keys;
    Ini.ReadSection("S", Keys);
    EXPECT_EQ(Keys, Case.Keys);
  }
}

// A store that fails part-way must not cost the user the file they had.
TEST_F(IniEngineTest, AFailedStoreByFileNameLeavesTheFileAsItWas) {
  const std::string Old = "; mine" + std::string(LineBreak) + "[S]\r\nA=old\r\nZ=kept\r\n[Other]\r\nx=1\r\n";
  WriteBytes(Temp / "config.ini", Old);
  TWithInt64 Object;
  EXPECT_THROW(TRTTIIniStoreEngine().IniStore(&Object, File(), "S"), ERTTIError);
  EXPECT_EQ(ReadBytes(Temp / "config.ini"), Old);

  // A good store changes only its own section.
  TOptionsLike Options;
  TRTTIIniStoreEngine().IniStore(&Options, File(), "S");
  TMemIniFile Ini(File());
  std::vector<std::string> Keys;
  Ini.ReadSection("S", Keys);
  EXPECT_EQ(Keys, (std::vector<std::string>{"KeyGroups", "ModChords", "ShowActiveFilter", "ShowGridlines"}));
  EXPECT_EQ(Ini.ReadString("Other", "x", ""), "1");
  EXPECT_EQ(ReadBytes(Temp / "config.ini").substr(0, 6), "; mine");
}

TEST_F(IniEngineTest, StoringNothingCreatesNoFile) {
  TPersistent Empty;
  TRTTIIniStoreEngine().IniStore(&Empty, File(), "S");
  EXPECT_TRUE(qv::testing::EntryNames(Temp.Path()).empty());
}

#ifdef _WIN32

TEST_F(IniEngineTest, Win32AFileThatCannotBeReplacedIsKept) {
  const std::string Old = "[S]\r\nModChords=mcAlt\r\n";
  WriteBytes(Temp / "config.ini", Old);
  // Unshared, the file can be neither read nor replaced.
  const HANDLE Holder = CreateFileW((Temp / "config.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Holder, INVALID_HANDLE_VALUE);
  TOptionsLike Options;
  EXPECT_THROW(TRTTIIniStoreEngine().IniStore(&Options, File(), "S"), EIniFileException);
  CloseHandle(Holder);
  EXPECT_EQ(ReadBytes(Temp / "config.ini"), Old);
}

#else

using testing::RunUnprivileged;

int StoreOutcome(const std::string& Path) {
  try {
    TOptionsLike Options;
    TRTTIIniStoreEngine().IniStore(&Options, Path, "S");
    return 1;
  } catch (const EIniFileException& Error) {
    return Error.Message() == "Unable to write to " + Path ? 0 : 2;
  } catch (...) {
    return 3;
  }
}

TEST_F(IniEngineTest, PosixAFileThatCannotBeReplacedOrReadIsKept) {
  struct TCase {
    mode_t FolderMode, FileMode;
  };
  for (const TCase Case : {TCase{0555, 0644}, TCase{0777, 0000}}) {
    SCOPED_TRACE(Case.FolderMode);
    const std::filesystem::path Folder = Temp / ("folder" + std::to_string(Case.FolderMode));
    std::filesystem::create_directory(Folder);
    const std::string Old = "[S]\nModChords=mcAlt\n";
    WriteBytes(Folder / "config.ini", Old);
    const std::string Path = PathText(Folder / "config.ini");
    ASSERT_EQ(chmod(Path.c_str(), Case.FileMode), 0);
    ASSERT_EQ(chmod(PathText(Folder).c_str(), Case.FolderMode), 0);
    EXPECT_EQ(RunUnprivileged([&] { return StoreOutcome(Path); }), 0);
    chmod(Path.c_str(), 0644);
    EXPECT_EQ(ReadBytes(Folder / "config.ini"), Old);
    EXPECT_EQ(qv::testing::EntryNames(Folder), std::set<std::string>{"config.ini"});
  }
}

#endif

TEST_F(IniEngineTest, AGraphThatLeadsBackRaisesInsteadOfRecursing) {
  TNode Root, Child;
  Root.FLeft = &Child;
  Root.FRight = &Child;  // reached twice, but never from inside itself
  TMemIniFile Ini(File());
  TRTTIIniStoreEngine().IniStore(&Root, &Ini, "S");
  EXPECT_EQ(Ini.ReadString("S.Right", "Value", "?"), "0");

  Child.FRight = &Root;
  ExpectError<ERTTIError>([&] { TRTTIIniStoreEngine().IniStore(&Root, &Ini, "S"); },
                          "Cannot store instance using RTTI: Circular reference to an object already in progress");

  Child.FRight = nullptr;
  Root.FLeft = &Root;
  Ini.WriteString("S", "class.Left", "S");
  ExpectError<ERTTIError>([&] { TRTTIIniLoadEngine().IniLoad(&Root, &Ini, "S"); },
                          "Cannot load instance using RTTI: Circular reference to an object already in progress");
}

TEST_F(IniEngineTest, OptionsShapedObjectWritesExactlyFourLines) {
  TOptionsLike Options;
  WriteBytes(Temp / "config.ini", "[configuration]\nExtra=1\n[Other]\nk=v\n");
  TRTTIIniStoreEngine().IniStore(&Options, File(), "configuration");
  TMemIniFile Ini(File());
  std::vector<std::string> Keys;
  Ini.ReadSection("configuration", Keys);
  std::vector<std::string> Section;
  for (const std::string& Key : Keys) Section.push_back(Key + "=" + Ini.ReadString("configuration", Key, ""));
  EXPECT_EQ(Section, (std::vector<std::string>{"KeyGroups=kgAlpha,kgNum,kgPunct",
                                               "ModChords=mcWin,mcAltCtrl,mcAltWin,mcCtrlShift,mcCtrlWin,mcShiftWin",
                                               "ShowActiveFilter=afShowAll", "ShowGridlines=False"}));
  EXPECT_EQ(Ini.ReadString("Other", "k", ""), "v");
}

// --- loading -------------------------------------------------------------------

TEST_F(IniEngineTest, RoundTripRestoresEverything) {
  TSample Stored;
  Stored.FCount = 12345;
  Stored.FEnabled = false;
  Stored.FFilter = afShowOnlyInactive;
  Stored.FChords = {mcNone, mcAltCtrlShiftWin};
  Stored.FGroups = {kgFunc};
  Stored.FRatio = -1.0 / 3.0;
  Stored.FTitle = "\"quoted\"";
  Stored.FColor = static_cast<TColor>(0x7F00FF);
  Stored.FHotKey = static_cast<TShortCut>(scAlt | 0x0D);
  Stored.FLetter = 'z';
  Stored.FInner->FDepth = -1;
  Stored.AddItem("third", 3);
  for (const bool Quote : {false, true}) {
    SCOPED_TRACE(Quote);
    TRTTIIniStoreEngine Store;
    Store.SetQuoteStrings(Quote);
    Store.IniStore(&Stored, File(), "S");

    TSample Loaded;
    Loaded.FLines->Clear();
    Loaded.FItems->Clear();
    TRTTIIniLoadEngine Load;
    Load.SetUnquoteStrings(Quote);
    Load.IniLoad(&Loaded, File(), "S");
    EXPECT_EQ(Loaded.FCount, 12345);
    EXPECT_FALSE(Loaded.FEnabled);
    EXPECT_EQ(Loaded.FFilter, afShowOnlyInactive);
    EXPECT_EQ(Loaded.FChords, Stored.FChords);
    EXPECT_EQ(Loaded.FGroups, Stored.FGroups);
    EXPECT_NEAR(Loaded.FRatio, Stored.FRatio, 1e-15);  // 15 significant digits
    EXPECT_EQ(Loaded.FTitle, "\"quoted\"");
    EXPECT_EQ(Loaded.FColor, Stored.FColor);
    EXPECT_EQ(Loaded.FHotKey, Stored.FHotKey);
    EXPECT_EQ(Loaded.FLetter, 'z');
    EXPECT_EQ(Loaded.FInner->FDepth, -1);
    EXPECT_EQ(Loaded.FInner->FKey, Stored.FInner->FKey);
    EXPECT_EQ(Loaded.FLines->Items(), Stored.FLines->Items());
    ASSERT_EQ(Loaded.FItems->Count(), 3);
    for (int i = 0; i < 3; ++i) {
      const auto& Item = static_cast<const TItem&>(Loaded.FItems->Items(i));
      const auto& Original = static_cast<const TItem&>(Stored.FItems->Items(i));
      EXPECT_EQ(Item.FName, Original.FName);
      EXPECT_EQ(Item.FSize, Original.FSize);
    }
  }
}

// Loads S from the given lines into a fresh sample.
TSample LoadSample(const std::string& Path, const std::string& Text, bool Unquote = false,
                   const TRTTIPropertyEvent& OnProperty = nullptr) {
  WriteBytes(Path, Text);
  TSample Sample;
  TRTTIIniLoadEngine Engine;
  Engine.SetUnquoteStrings(Unquote);
  Engine.SetOnProperty(OnProperty);
  Engine.IniLoad(&Sample, Path, "S");
  return Sample;
}

TEST_F(IniEngineTest, LoadIsTolerantOfCaseBlanksBracketsNumbersAndGarbage) {
  struct TCase {
    const char* Lines;
    std::function<void(const TSample&)> Check;
  };
  const TCase Cases[] = {
      {"filter=AFSHOWALL\nchords=[ mcWin, MCALT ]\ngroups=kgNum kgFunc]kgAlpha\nenabled=false",
       [](const TSample& S) {
         EXPECT_EQ(S.FFilter, afShowAll);
         EXPECT_EQ(S.FChords, (TModChords{mcAlt, mcWin}));
         EXPECT_EQ(S.FGroups, (TKeyGroups{kgAlpha, kgFunc, kgNum}));
         EXPECT_FALSE(S.FEnabled);
       }},
      // A closing bracket separates names like a blank or a comma; the set is
      // the union of every name, also those after a bracket.
      {"groups=[kgAlpha] ,kgNum\nchords=mcWin]]MCALT]",
       [](const TSample& S) {
         EXPECT_EQ(S.FGroups, (TKeyGroups{kgAlpha, kgNum}));
         EXPECT_EQ(S.FChords, (TModChords{mcAlt, mcWin}));
       }},
      {"groups=kgAlpha]kgNum\nchords=[ ]",
       [](const TSample& S) {
         EXPECT_EQ(S.FGroups, (TKeyGroups{kgAlpha, kgNum}));
         EXPECT_TRUE(S.FChords.IsEmpty());
       }},
      {"Enabled=true\nChords=\nCount=0x1F\nLetter=$41",
       [](const TSample& S) {
         EXPECT_TRUE(S.FEnabled);
         EXPECT_TRUE(S.FChords.IsEmpty());
         EXPECT_EQ(S.FCount, 31);
         EXPECT_EQ(S.FLetter, 'A');
       }},
      {"Count=abc\nLetter=\x01\xFF\nColor=\x80garbage\nTint=clAQUA\nHotKey=\xFF\xFE",
       [](const TSample& S) {
         EXPECT_EQ(S.FCount, -5);
         EXPECT_EQ(S.FLetter, 'Q');
         EXPECT_EQ(S.FColor, static_cast<TColor>(0x0000FF));
         EXPECT_EQ(S.FTint, static_cast<TColor>(0xFFFF00));
         EXPECT_EQ(S.FHotKey, TShortCut{});
       }},
      {"Color=$00FF0000\nTint=65280\nHotKey=alt+shift+f12\nRatio= 2.5e3 ",
       [](const TSample& S) {
         EXPECT_EQ(S.FColor, static_cast<TColor>(0xFF0000));
         EXPECT_EQ(S.FTint, static_cast<TColor>(0x00FF00));
         EXPECT_EQ(S.FHotKey, static_cast<TShortCut>(scAlt | scShift | 0x7B));
         EXPECT_EQ(S.FRatio, 2500.0);
       }},
      // A shortcut written as a number names no key.
      {"HotKey=16449\nTitle='abc'\nEmpty=\"open",
       [](const TSample& S) {
         EXPECT_EQ(S.FHotKey, TShortCut{});
         EXPECT_EQ(S.FTitle, "'abc'");
         EXPECT_EQ(S.FEmpty, "\"open");
       }},
      // Missing keys keep what the object held.
      {"Unrelated=1",
       [](const TSample& S) {
         EXPECT_EQ(S.FCount, -5);
         EXPECT_EQ(S.FTitle, "a \"b\"");
         EXPECT_EQ(S.FHotKey, static_cast<TShortCut>(scShift | scCtrl | 0x74));
         EXPECT_EQ(S.FLines->Count(), 0);
         EXPECT_EQ(S.FItems->Count(), 2);  // no class key: left alone
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Lines);
    Case.Check(LoadSample(File(), std::string("[S]\nclass.Lines=S.Lines\n") + Case.Lines + "\n"));
  }
}

TEST_F(IniEngineTest, UnquoteStripsOnePairOfEitherQuote) {
  const TSample S = LoadSample(File(), "[S]\nTitle='abc'\nEmpty=\"open\n", true);
  EXPECT_EQ(S.FTitle, "abc");
  EXPECT_EQ(S.FEmpty, "\"open");
}

TEST_F(IniEngineTest, NestedSectionsAreFoundThroughTheFileNotByTheirNames) {
  const TSample S = LoadSample(File(),
                               "[S]\nclass.Inner=Elsewhere\nclass.Lines=L\nclass.Items=I\nclass.None=S\n"
                               "[Elsewhere]\nDepth=99\n"
                               "[L.strings]\n3=c\n1=a\n2=b\n"
                               "[I.collection]\nitem1=Empty\nz=Two\nitem3=Missing\nitem4=\n"
                               "[Empty]\n[Two]\nName=two\n");
  EXPECT_EQ(S.FInner->FDepth, 99);
  EXPECT_EQ(S.FLines->Items(), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_EQ(S.FItems->Count(), 1);
  EXPECT_EQ(static_cast<const TItem&>(S.FItems->Items(0)).FName, "two");
  EXPECT_EQ(S.FNone, nullptr);
}

TEST_F(IniEngineTest, ABadNameStopsTheLoadAtThatKey) {
  struct TCase {
    const char* Lines;
    std::string Message;
  };
  // Name order: Chords, Color, Count, Empty, Enabled, Filter, Groups, HotKey, ...
  const TCase Cases[] = {
      {"Count=1\nEnabled=yes\nFilter=afShowAll\nTitle=new", "Invalid property element: yes"},
      {"Count=1\nEnabled=False\nFilter=afNone\nTitle=new", "Invalid property element: afNone"},
      {"Count=1\nEnabled=False\nFilter=afShowAll\nGroups=kgAlpha,kgBogus\nTitle=new",
       "Invalid property element: kgBogus"},
      {"Count=1\nEnabled=False\nFilter=afShowAll\nRatio=1,5\nTitle=new", "'1,5' is not a valid floating point value"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Lines);
    WriteBytes(Temp / "config.ini", std::string("[S]\n") + Case.Lines + "\n");
    TSample Sample;
    int AfterLoad = 0;
    TRTTIIniLoadEngine Engine;
    Engine.SetOnAfterLoad([&](TObject&, TPersistent&) { ++AfterLoad; });
    ExpectError<EConvertError>([&] { Engine.IniLoad(&Sample, File(), "S"); }, Case.Message);
    EXPECT_EQ(Sample.FCount, 1);
    EXPECT_EQ(Sample.FTitle, "a \"b\"");
    EXPECT_EQ(AfterLoad, 0);
    EXPECT_FALSE(Engine.IsBusy());
  }
}

TEST_F(IniEngineTest, LoadFromNowhereChangesNothing) {
  TSample Sample;
  TRTTIIniLoadEngine Engine;
  std::vector<const TPersistent*> AfterLoad;
  Engine.SetOnAfterLoad([&](TObject& Sender, TPersistent& AInstance) {
    EXPECT_EQ(&Sender, &Engine);
    AfterLoad.push_back(&AInstance);
  });
  Engine.IniLoad(&Sample, File("missing.ini"), "S");
  EXPECT_TRUE(AfterLoad.empty());
  EXPECT_TRUE(qv::testing::EntryNames(Temp.Path()).empty());

  WriteBytes(Temp / "config.ini", "[Other]\nCount=1\n");
  Engine.IniLoad(&Sample, File(), "S");
  EXPECT_EQ(AfterLoad, std::vector<const TPersistent*>{&Sample});
  EXPECT_EQ(Sample.FCount, -5);
  EXPECT_EQ(Sample.FItems->Count(), 2);

  TStrings List{"a"};
  Engine.IniLoad(&List, File(), "S");
  EXPECT_EQ(List.Count(), 0);

  TMemIniFile Ini(File());
  ExpectError<ERTTIError>([&] { Engine.IniLoad(&Sample, &Ini, ""); },
                          "Cannot load instance using RTTI: Null section name");
  ExpectError<ERTTIError>([&] { Engine.IniLoad(&Sample, nullptr, "S"); },
                          "Cannot load instance using RTTI: Null INI file");
  ExpectError<ERTTIError>([&] { Engine.IniLoad(nullptr, &Ini, "S"); }, "Null instance");
}

TEST_F(IniEngineTest, AHandledPropertyIsNotRead) {
  const TSample S = LoadSample(
      File(), "[S]\nCount=1\nTitle=new\n", false,
      [](TRTTIEngine&, TPersistent&, PPropInfo PropInfo, bool& Handled) { Handled = PropInfo->Name == "Count"; });
  EXPECT_EQ(S.FCount, -5);
  EXPECT_EQ(S.FTitle, "new");
}

TEST_F(IniEngineTest, OptionsShapedObjectLoadsLowerCaseAndBrackets) {
  WriteBytes(Temp / "config.ini",
             "[configuration]\nkeygroups=[kgfunc, kgmedia]\nmodchords=mcnone\nshowactivefilter=afshowonlyactive\n"
             "showgridlines=true\n");
  TOptionsLike Options;
  TRTTIIniLoadEngine().IniLoad(&Options, File(), "configuration");
  EXPECT_EQ(Options.FKeyGroups, (TKeyGroups{kgFunc, kgMedia}));
  EXPECT_EQ(Options.FModChords, TModChords{mcNone});
  EXPECT_EQ(Options.FShowActiveFilter, afShowOnlyActive);
  EXPECT_TRUE(Options.FShowGridlines);
}

}  // namespace
}  // namespace qv

/*
 * Tests a published-property reflection layer and the containers it uses. QV_PUBLISHED lists, for
 * each class, published names bound to fields or to a getter/setter pair. GetPropList and
 * GetPropInfo look those names up, including inherited ones. The typed Get/Set functions then read
 * and write the object through the returned PPropInfo. TRTTIEngine walks one instance's
 * properties, filtered by PropKinds, and calls its BeforeEnumerate, DoProperty and AfterEnumerate
 * hooks and an OnProperty callback along the way. TStrings, TCollection and TStringStack are
 * checked for order, index errors and empty errors.
 */
#include "persist/gfRTTI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/QVdecl.h"
#include "persist/QVdeclTypes.h"
#include "persist/gfRTTIEngine.h"
#include "persist/gfStacks.h"
#include "support/gfExcept.h"

namespace qv {

namespace {

// TBase publishes a string and a set; TDerived adds one property of each other kind checked below,
// so the tables must merge inherited entries.
class TBase : public TPersistent {
 public:
  std::string FB;
  TModChords FChords;
  // The published name "b" is not the field name FB, so every lookup below goes by the published
  // name.
  QV_PUBLISHED(TBase, TPersistent, QV_PROP(b, FB), QV_PROP(Chords, FChords));
};

class TDerived : public TBase {
 public:
  int FA = 0;
  TShowActiveFilter FFilter = afShowAll;
  bool FFlag = false;
  double FRatio = 0;
  TColor FColor{};
  // The List property is of class kind; GetObjectProp hands back this owned pointer, as checked at
  // the end of the typed-access test.
  std::unique_ptr<TStrings> FList = std::make_unique<TStrings>();
  int Doubled() const { return FA * 2; }
  // The setter halves what it is given, so Doubled round-trips through FA: writing 42 stores 21,
  // and reading gives 42 again.
  void SetDoubled(int Value) { FA = Value / 2; }
  QV_PUBLISHED(TDerived, TBase, QV_PROP(A, FA), QV_PROP(ab, FFilter), QV_PROP(Flag, FFlag), QV_PROP(Ratio, FRatio),
               QV_PROP(Color, FColor), QV_PROP(List, FList), QV_PROP_RW(Doubled, Doubled, SetDoubled));
};

// Flattens a property list to its names so a whole order can be compared in one expectation.
std::vector<std::string> Names(const std::vector<PPropInfo>& List) {
  std::vector<std::string> Result;
  for (PPropInfo Prop : List) Result.push_back(Prop->Name);
  return Result;
}

TEST(RTTITest, PropertyTablesIncludeInheritedPropertiesWithTheirTypes) {
  TDerived Object;
  const TPersistent& AsBase = Object;
  EXPECT_EQ(AsBase.ClassName(), "TDerived");
  // Base-class properties come first, then the derived ones in declaration order; the table itself
  // is not sorted by name.
  EXPECT_EQ(Names(GetPropList(AsBase)),
            (std::vector<std::string>{"b", "Chords", "A", "ab", "Flag", "Ratio", "Color", "List", "Doubled"}));

  struct TCase {
    const char* Name;
    TTypeKind Kind;
    const char* TypeName;
  };
  // Booleans report enumeration kind with the type name "Boolean", and TColor reports integer kind
  // under its own name.
  const TCase Cases[] = {
      {"b", tkUString, "string"},         {"Chords", tkSet, "TModChords"},
      {"A", tkInteger, "Integer"},        {"ab", tkEnumeration, "TShowActiveFilter"},
      {"Flag", tkEnumeration, "Boolean"}, {"Ratio", tkFloat, "Double"},
      {"Color", tkInteger, "TColor"},     {"List", tkClass, "TStrings"},
      {"Doubled", tkInteger, "Integer"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    PPropInfo Prop = GetPropInfo(Object, Case.Name);
    ASSERT_NE(Prop, nullptr);
    EXPECT_EQ(Prop->Kind(), Case.Kind);
    EXPECT_EQ(Prop->TypeName(), Case.TypeName);
  }
  // Lookup ignores case, so "CHORDS" finds "Chords", whose set type lists 16 member names.
  EXPECT_EQ(GetPropInfo(Object, "CHORDS")->PropType->MemberNames.size(), 16u);
  EXPECT_EQ(GetEnumName(GetPropInfo(Object, "Flag")->PropType, 1), "True");
  // Enum names also match regardless of case, and a name not in the type gives -1 rather than an
  // error.
  EXPECT_EQ(GetEnumValue(GetPropInfo(Object, "ab")->PropType, "AFSHOWONLYINACTIVE"), 2);
  EXPECT_EQ(GetEnumValue(GetPropInfo(Object, "ab")->PropType, "afNothing"), -1);
  // An unknown property name yields nullptr instead of throwing.
  EXPECT_EQ(GetPropInfo(Object, "Missing"), nullptr);
}

TEST(RTTITest, TypedAccessReadsAndWritesTheFields) {
  TDerived Object;
  SetStrProp(Object, GetPropInfo(Object, "b"), "text");
  // A set is written as a number of bits, and GetOrdProp later returns the same number for it.
  SetOrdProp(Object, GetPropInfo(Object, "Chords"), 0x07B0);
  SetOrdProp(Object, GetPropInfo(Object, "ab"), afShowOnlyActive);
  SetOrdProp(Object, GetPropInfo(Object, "Flag"), 1);
  SetFloatProp(Object, GetPropInfo(Object, "Ratio"), 2.5);
  // Writing -1 checks that a signed value reaches TColor unchanged.
  SetOrdProp(Object, GetPropInfo(Object, "Color"), -1);
  // This write goes through SetDoubled, so FA ends up as 21 and reading Doubled gives 42.
  SetOrdProp(Object, GetPropInfo(Object, "Doubled"), 42);

  EXPECT_EQ(Object.FB, "text");
  EXPECT_EQ(Object.FChords, (TModChords{mcWin, mcAltCtrl, mcAltWin, mcCtrlShift, mcCtrlWin, mcShiftWin}));
  EXPECT_EQ(Object.FFilter, afShowOnlyActive);
  EXPECT_TRUE(Object.FFlag);
  EXPECT_EQ(Object.FRatio, 2.5);
  EXPECT_EQ(static_cast<int>(Object.FColor), -1);
  EXPECT_EQ(Object.FA, 21);
  EXPECT_EQ(GetOrdProp(Object, GetPropInfo(Object, "Doubled")), 42);
  EXPECT_EQ(GetOrdProp(Object, GetPropInfo(Object, "Chords")), 0x07B0);
  EXPECT_EQ(GetObjectProp(Object, GetPropInfo(Object, "List")), Object.FList.get());
}

TEST(RTTITest, StringListAndCollectionKeepOrderAndCheckIndices) {
  TStrings List{"a", "b"};
  // Trace: {a,b}, then inserting x at 1 gives {a,x,b}, adding a gives {a,x,b,a}, and deleting at 0
  // gives {x,b,a}. Duplicates are allowed, and IndexOf finds the remaining "a" at 2.
  List.Insert(1, "x");
  List.Add("a");
  List.Delete(0);
  EXPECT_EQ(List.Items(), (std::vector<std::string>{"x", "b", "a"}));
  EXPECT_EQ(List.IndexOf("a"), 2);
  // Index 3 lies one past the end and -1 lies before the start; both raise EListError.
  EXPECT_THROW(List.Strings(3), EListError);
  EXPECT_THROW(List.Delete(-1), EListError);

  // Add returns a reference to an item held by the collection, which knows its owner and its
  // current position.
  std::unique_ptr<TCollection> Items = TCollection::Of<TCollectionItem>();
  TCollectionItem& First = Items->Add();
  TCollectionItem& Second = Items->Add();
  EXPECT_EQ(Second.Index(), 1);
  EXPECT_EQ(First.Collection(), Items.get());
  // Deleting an earlier item renumbers the later ones, so Second moves from 1 to 0 and index 1
  // becomes out of range.
  Items->Delete(0);
  EXPECT_EQ(Second.Index(), 0);
  EXPECT_THROW(Items->Items(1), EListError);
}

TEST(StringStackTest, PushPopPeekAndEmptyErrors) {
  TStringStack Stack;
  EXPECT_TRUE(Stack.IsEmpty());
  Stack.Push("a");
  // An empty string is an ordinary entry and pops like any other; it does not mark the stack as
  // empty.
  Stack.Push("");
  Stack.Push("c");
  EXPECT_EQ(Stack.Peek(), "c");
  EXPECT_EQ(Stack.Pop(), "c");
  EXPECT_EQ(Stack.Pop(), "");
  EXPECT_EQ(Stack.Count(), 1);
  Stack.Clear();
  // Round 0 pops and round 1 peeks on the cleared stack. Each must raise an EGFException carrying
  // the message "Stack is empty.", not an ERTTIError.
  for (int Round = 0; Round < 2; ++Round) {
    try {
      Round == 0 ? (void)Stack.Pop() : (void)Stack.Peek();
      ADD_FAILURE() << "no error";
    } catch (const ERTTIError&) {
      ADD_FAILURE() << "a stack error is no engine error";
    } catch (const EGFException& E) {
      EXPECT_EQ(E.Message(), "Stack is empty.");
    }
  }
  // The failed Pop and Peek leave the stack empty and usable.
  EXPECT_TRUE(Stack.IsEmpty());
}

// --- the property walk -------------------------------------------------------

class TOrdered : public TPersistent {
 public:
  // The names b, A and ab differ only in case and order, which shows how the walk sorts them.
  int Fb = 0, FA = 0, Fab = 0;
  std::string FText;
  QV_PUBLISHED(TOrdered, TPersistent, QV_PROP(b, Fb), QV_PROP(A, FA), QV_PROP(ab, Fab), QV_PROP(Text, FText));
};

// Records the walk's calls.
class TRecordingEngine : public TRTTIEngine {
 public:
  // The hook calls, in the order in which the walk makes them.
  std::vector<std::string> Calls;

 protected:
  void BeforeEnumerate(TPersistent* AInstance) override {
    Calls.push_back("before");
    TRTTIEngine::BeforeEnumerate(AInstance);
  }
  void AfterEnumerate(TPersistent* AInstance) override {
    // The busy flag is still set when AfterEnumerate runs; it is cleared only once this hook has
    // returned.
    Calls.push_back(IsBusy() ? "after(busy)" : "after");
    TRTTIEngine::AfterEnumerate(AInstance);
  }
  // Logs the name first and then defers to the base, so the base handling and the OnProperty
  // callback still run.
  void DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) override {
    Calls.push_back(PropInfo->Name);
    TRTTIEngine::DoProperty(AInstance, PropInfo, Handled);
  }
};

TEST(RTTIEngineWalkTest, VisitsKindsInPropKindsInNameOrder) {
  struct TCase {
    TTypeKinds Kinds;
    std::vector<std::string> Calls;
  };
  // The walk sorts names without regard to case, so it visits A, ab, b, Text, not the declared b,
  // A, ab, Text. Restricting to tkUString leaves only Text. An empty set visits nothing, but both
  // hooks still run.
  const TCase Cases[] = {
      {DefaultPropKinds, {"before", "A", "ab", "b", "Text", "after(busy)"}},
      {TTypeKinds{tkUString}, {"before", "Text", "after(busy)"}},
      {TTypeKinds{}, {"before", "after(busy)"}},
  };
  for (const TCase& Case : Cases) {
    TRecordingEngine Engine;
    // A new engine starts with the default kinds, which this test later compares with
    // DefaultPropKinds.
    EXPECT_EQ(Engine.PropKinds(), TTypeKinds::FromBits(0x7FFFF));
    Engine.SetPropKinds(Case.Kinds);
    TOrdered Object;
    Engine.EnumerateProperties(&Object);
    EXPECT_EQ(Engine.Calls, Case.Calls);
    // Busy is cleared after every walk, whatever kinds were chosen.
    EXPECT_FALSE(Engine.IsBusy());
  }
}

// With a null instance, BeforeEnumerate runs and then ERTTIError is raised. AfterEnumerate is
// never called, yet busy ends up false.
TEST(RTTIEngineWalkTest, NullInstanceRaisesBeforeAnything) {
  TRecordingEngine Engine;
  try {
    Engine.EnumerateProperties(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const ERTTIError& E) {
    EXPECT_EQ(E.Message(), "Null instance");
  }
  EXPECT_EQ(Engine.Calls, std::vector<std::string>{"before"});
  EXPECT_FALSE(Engine.IsBusy());
}

TEST(RTTIEngineWalkTest, PropKindsCannotChangeDuringAWalk) {
  TRecordingEngine Engine;
  std::vector<std::string> Errors;
  // The handler runs once per property while busy is set. Each attempt to change PropKinds throws,
  // and the messages are collected.
  Engine.SetOnProperty([&](TRTTIEngine& Sender, TPersistent&, PPropInfo, bool&) {
    EXPECT_TRUE(Sender.IsBusy());
    try {
      Sender.SetPropKinds(TTypeKinds{});
    } catch (const ERTTIError& E) {
      Errors.push_back(E.Message());
    }
  });
  TOrdered Object;
  Engine.EnumerateProperties(&Object);
  // Four errors, one for each property of TOrdered, and the kinds remain the default. Once the
  // walk is over, the setter works again.
  EXPECT_EQ(Errors, std::vector<std::string>(4, "Cannot set or change property set: RTTI engine busy"));
  EXPECT_EQ(Engine.PropKinds(), DefaultPropKinds);
  Engine.SetPropKinds(TTypeKinds{tkInteger});
  EXPECT_EQ(Engine.PropKinds(), TTypeKinds{tkInteger});
}

TEST(RTTIEngineWalkTest, AHandlerThatRaisesEndsTheWalkThere) {
  TRecordingEngine Engine;
  int Seen = 0;
  // Handled arrives false, and each integer property read here is 0. The second property visited,
  // ab, throws, so b and Text are never visited.
  Engine.SetOnProperty([&](TRTTIEngine&, TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) {
    EXPECT_FALSE(Handled);
    EXPECT_EQ(GetOrdProp(AInstance, PropInfo), 0);
    if (++Seen == 2) throw EConvertError("stop");
  });
  TOrdered Object;
  EXPECT_THROW(Engine.EnumerateProperties(&Object), EConvertError);
  // The exception still passes through AfterEnumerate, which logs "after(busy)", before it reaches
  // the caller, and busy is then cleared.
  EXPECT_EQ(Engine.Calls, (std::vector<std::string>{"before", "A", "ab", "after(busy)"}));
  EXPECT_FALSE(Engine.IsBusy());
}

TEST(RTTIEngineWalkTest, TheEngineItselfPublishesItsSettings) {
  TRTTIEngine Engine;
  // The engine is itself a TPersistent and publishes its own filter and callback as properties.
  EXPECT_EQ(Names(GetPropList(Engine)), (std::vector<std::string>{"PropKinds", "OnProperty"}));
  PPropInfo Kinds = GetPropInfo(Engine, "PropKinds");
  EXPECT_EQ(Kinds->Kind(), tkSet);
  EXPECT_EQ(Kinds->PropType->MemberNames.size(), 22u);
  EXPECT_EQ(Kinds->PropType->MemberNames[21], "tkProcedure");
  // Writing the bits through RTTI leaves the engine's kinds equal to IniPropKinds, the same path
  // by which a stored setting is read back.
  SetOrdProp(Engine, Kinds, 0x50EFE);
  EXPECT_EQ(Engine.PropKinds(), IniPropKinds);
  EXPECT_EQ(GetPropInfo(Engine, "OnProperty")->Kind(), tkMethod);
}

}  // namespace
}  // namespace qv

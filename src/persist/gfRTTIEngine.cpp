/*
 * Walks an object's published properties and stores them to an INI file or loads them back.
 * EnumerateProperties keeps only properties whose kind is in FPropKinds, sorts them by name and
 * passes each to the virtual DoProperty. The store and load engines override DoProperty to write
 * or read one key per property in the current section. For a class-typed property, string list or
 * collection, they recurse into a section named after the current one. Start resets the shared
 * state once per call, and TSectionScope switches FCurSection for each nested object and restores
 * it afterwards.
 */
#include "persist/gfRTTIEngine.h"

#include <algorithm>
#include <exception>

#include "persist/gfIniFiles.h"
#include "persist/gfPropText.h"
#include "platform/FileSystem.h"
#include "support/gfExcept.h"
#include "support/gfMessages.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

// ASCII letters without regard to case; a name that starts another comes first.
bool NameLess(PPropInfo a, PPropInfo b) {
  // Compares lowered bytes as unsigned values, and a name that is a prefix comes first: "Key"
  // sorts before "keyGroups". WalkProperties uses this with stable_sort, so names equal apart from
  // case keep their GetPropList order.
  return std::lexicographical_compare(
      a->Name.begin(), a->Name.end(), b->Name.begin(), b->Name.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
      });
}

bool IsStringKind(TTypeKind Kind) {
  return Kind == tkString || Kind == tkLString || Kind == tkWString || Kind == tkUString;
}

// TColor and TShortCut properties have kind tkInteger, so this type name is the only thing that
// sets them apart from plain integers.
bool IsTypeNamed(PPropInfo PropInfo, const char* Name) { return PropInfo->TypeName() == Name; }

}  // namespace

// --- TRTTIEngine -------------------------------------------------------------

void TRTTIEngine::EnumerateProperties(TPersistent* AInstance) {
  // Runs before FIsBusy is set, so a null instance raises from CheckInstance and leaves the engine
  // not busy.
  BeforeEnumerate(AInstance);
  FIsBusy = true;
  try {
    WalkProperties(*AInstance);
  } catch (...) {
    AfterEnumerate(AInstance);
    FIsBusy = false;
    throw;
  }
  AfterEnumerate(AInstance);
  FIsBusy = false;
}

void TRTTIEngine::WalkProperties(TPersistent& AInstance) {
  std::vector<PPropInfo> List = GetPropList(AInstance);
  // A property whose kind is outside FPropKinds never reaches DoProperty or the OnProperty
  // handler.
  std::erase_if(List, [this](PPropInfo Prop) { return !FPropKinds.Contains(Prop->Kind()); });
  std::stable_sort(List.begin(), List.end(), NameLess);
  for (PPropInfo Prop : List) {
    // Handled starts false for each property. If the OnProperty handler sets it true, the store or
    // load engine skips its own handling of that property.
    bool Handled = false;
    DoProperty(AInstance, Prop, Handled);
  }
}

void TRTTIEngine::SetPropKinds(TTypeKinds Value) {
  // Changing the filter in the middle of a walk would alter which properties the walk visits, so
  // it raises instead.
  if (FIsBusy) RaiseRTTIError(OperationFailedMessage(SCannotSetPropKinds, SRTTIEngineBusy));
  FPropKinds = Value;
}

void TRTTIEngine::CheckInstance(TPersistent* AInstance) {
  if (!AInstance) RaiseRTTIError(Localize(SNullInstance));
}

void TRTTIEngine::BeforeEnumerate(TPersistent* AInstance) { CheckInstance(AInstance); }

void TRTTIEngine::AfterEnumerate(TPersistent*) {}

void TRTTIEngine::DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) {
  if (FOnProperty) FOnProperty(*this, AInstance, PropInfo, Handled);
}

// --- TRTTIIniEngine ----------------------------------------------------------

TRTTIIniEngine::TRTTIIniEngine() { FPropKinds = IniPropKinds; }

TRTTIIniEngine::TSectionScope::TSectionScope(TRTTIIniEngine& Engine, TPersistent* AInstance, const std::string& Section,
                                             const char* Operation)
    : FEngine(Engine) {
  std::vector<const TPersistent*>& InProgress = Engine.FInProgress;
  // A null instance is not checked for a cycle but is still pushed, so the pop in the destructor
  // always matches this push.
  if (AInstance && std::find(InProgress.begin(), InProgress.end(), AInstance) != InProgress.end()) {
    RaiseRTTIError(OperationFailedMessage(Operation, SObjectCycle));
  }
  InProgress.push_back(AInstance);
  Engine.FSectionStack.Push(Engine.FCurSection);
  Engine.FCurSection = Section;
}

TRTTIIniEngine::TSectionScope::~TSectionScope() {
  // Also runs while an exception unwinds, so the section stack and FInProgress stay balanced after
  // a failed nested store or load.
  FEngine.FCurSection = FEngine.FSectionStack.Pop();
  FEngine.FInProgress.pop_back();
}

void TRTTIIniEngine::Start(TPersistent* AInstance, TCustomIniFile* AIniFile, const std::string& ASection,
                           const char* Operation) {
  // The checks run in this order: empty section, then null file, then null instance. Clearing the
  // state drops anything left by an earlier call that failed.
  if (ASection.empty()) RaiseRTTIError(OperationFailedMessage(Operation, SNullSectionName));
  if (!AIniFile) RaiseRTTIError(OperationFailedMessage(Operation, SNullIniFile));
  CheckInstance(AInstance);
  FIniFile = AIniFile;
  FCurSection.clear();
  FSectionStack.Clear();
  FInProgress.clear();
}

// --- TRTTIIniStoreEngine -----------------------------------------------------

void TRTTIIniStoreEngine::IniStore(TPersistent* AInstance, TCustomIniFile* AIniFile, const std::string& ASection) {
  Start(AInstance, AIniFile, ASection, SCannotStoreInstance);
  StoreInstance(AInstance, ASection);
}

void TRTTIIniStoreEngine::IniStore(TPersistent* AInstance, const std::string& FN, const std::string& ASection) {
  TMemIniFile Ini(FN);
  IniStore(AInstance, &Ini, ASection);
  // The in-memory file has no disk file yet. If the store wrote no sections, it returns before
  // UpdateFile, so no empty file is created.
  if (!platform::FileSystem().FileExists(FN)) {
    // Nothing was written: like a file-backed store, create no file.
    std::vector<std::string> Sections;
    Ini.ReadSections(Sections);
    if (Sections.empty()) return;
  }
  Ini.UpdateFile();
}

void TRTTIIniStoreEngine::StoreInstance(TPersistent* AInstance, const std::string& Section) {
  TSectionScope Scope(*this, AInstance, Section, SCannotStoreInstance);
  try {
    // Erasing first removes keys for properties that no longer exist. An erase failure is ignored.
    // A null instance leaves the section erased and empty.
    FIniFile->EraseSection(FCurSection);
  } catch (const std::exception&) {
  }
  if (!AInstance) return;
  // For stores, the order is: the before-store hook, then the properties, then the list or
  // collection contents.
  DoBeforeStore(*AInstance);
  EnumerateProperties(AInstance);
  if (const auto* Strings = dynamic_cast<TStrings*>(AInstance)) {
    StoreStrings(*Strings);
  } else if (auto* Collection = dynamic_cast<TCollection*>(AInstance)) {
    StoreCollection(*Collection);
  }
}

void TRTTIIniStoreEngine::DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) {
  TRTTIIniEngine::DoProperty(AInstance, PropInfo, Handled);
  if (Handled) return;
  const std::string& Name = PropInfo->Name;
  const TTypeKind Kind = PropInfo->Kind();
  std::string Value;
  // Only with SmartProperties on are colors and shortcuts written as text. When it is off, they
  // fall through to the plain integer branch.
  if (Kind == tkInteger && FSmartProperties && IsTypeNamed(PropInfo, "TColor")) {
    Value = ColorToString(static_cast<std::int32_t>(GetOrdProp(AInstance, PropInfo)));
  } else if (Kind == tkInteger && FSmartProperties && IsTypeNamed(PropInfo, "TShortCut")) {
    Value = ShortCutToString(static_cast<std::uint16_t>(GetOrdProp(AInstance, PropInfo)));
  } else if (Kind == tkInteger || Kind == tkChar || Kind == tkWChar) {
    Value = std::to_string(GetOrdProp(AInstance, PropInfo));
  } else if (Kind == tkEnumeration) {
    Value = GetEnumName(PropInfo->PropType, GetOrdProp(AInstance, PropInfo));
  } else if (Kind == tkFloat) {
    Value = FloatToString(GetFloatProp(AInstance, PropInfo));
  } else if (IsStringKind(Kind)) {
    Value = QuoteValue(GetStrProp(AInstance, PropInfo));
  } else if (Kind == tkSet) {
    Value = SetToString(PropInfo->PropType, GetOrdProp(AInstance, PropInfo));
  } else if (Kind == tkClass) {
    // A null object writes nothing. Otherwise the key "class.<Name>" names the nested section.
    // With current section "Opt" and property KeyGroups, this writes class.KeyGroups=Opt.KeyGroups
    // and then stores the object there.
    TObject* Object = GetObjectProp(AInstance, PropInfo);
    if (!Object) return;
    auto* Persistent = dynamic_cast<TPersistent*>(Object);
    if (!Persistent) RaiseRTTIError(Format(Localize(SCannotStoreNonPersistent), Name, Object->ClassName()));
    const std::string Section = ClassSectionName(Name);
    FIniFile->WriteString(FCurSection, "class." + Name, Section);
    StoreInstance(Persistent, Section);
    // Returns early because the nested object has already been written; the WriteString below is
    // only for scalar values.
    return;
  } else {
    // Any kind that passes the filter but has no branch here aborts the store, with the type and
    // property names in the message.
    RaiseRTTIError(Format(Localize(SCannotStorePropType), PropInfo->TypeName(), Name));
  }
  FIniFile->WriteString(FCurSection, Name, Value);
}

void TRTTIIniStoreEngine::StoreStrings(const TStrings& Strings) {
  // The list's lines go into the "<current>.strings" section.
  IniWriteStrings(*FIniFile, StringsSectionName(), Strings, FQuoteStrings);
}

void TRTTIIniStoreEngine::StoreCollection(TCollection& Collection) {
  const std::string Section = CollectionSectionName();
  try {
    FIniFile->EraseSection(Section);
  } catch (const std::exception&) {
  }
  const int Count = Collection.Count();
  // Keys are numbered from 1. Item sections hang off the current section, not the collection
  // section. With current "Opt" and two items, Opt.collection holds item1=Opt.item1 and
  // item2=Opt.item2.
  for (int n = 1; n <= Count; ++n) {
    const std::string Key = "item" + std::to_string(n);
    const std::string ItemSection = FCurSection + "." + Key;
    FIniFile->WriteString(Section, Key, ItemSection);
    // n - 1 turns the 1-based key number into the 0-based item index.
    StoreInstance(&Collection.Items(n - 1), ItemSection);
  }
}

void TRTTIIniStoreEngine::DoBeforeStore(TPersistent& AInstance) {
  if (FOnBeforeStore) FOnBeforeStore(*this, AInstance);
}

std::string TRTTIIniStoreEngine::QuoteValue(const std::string& S) const {
  return FQuoteStrings ? QuoteString(S, '"') : S;
}

// --- TRTTIIniLoadEngine ------------------------------------------------------

void TRTTIIniLoadEngine::IniLoad(TPersistent* AInstance, TCustomIniFile* AIniFile, const std::string& ASection) {
  Start(AInstance, AIniFile, ASection, SCannotLoadInstance);
  LoadInstance(AInstance, ASection);
}

void TRTTIIniLoadEngine::IniLoad(TPersistent* AInstance, const std::string& FN, const std::string& ASection) {
  // With no file there is nothing to load, and the instance keeps its present values.
  if (!platform::FileSystem().FileExists(FN)) return;
  TIniFile Ini(FN);
  IniLoad(AInstance, &Ini, ASection);
}

void TRTTIIniLoadEngine::LoadInstance(TPersistent* AInstance, const std::string& Section) {
  TSectionScope Scope(*this, AInstance, Section, SCannotLoadInstance);
  if (!AInstance) return;
  // For loads, the contents come before the properties, and the after-load hook runs last, the
  // reverse of the store order.
  if (auto* Strings = dynamic_cast<TStrings*>(AInstance)) {
    LoadStrings(*Strings);
  } else if (auto* Collection = dynamic_cast<TCollection*>(AInstance)) {
    LoadCollection(*Collection);
  }
  EnumerateProperties(AInstance);
  DoAfterLoad(*AInstance);
}

void TRTTIIniLoadEngine::DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) {
  TRTTIIniEngine::DoProperty(AInstance, PropInfo, Handled);
  if (Handled) return;
  const std::string& Name = PropInfo->Name;
  const TTypeKind Kind = PropInfo->Kind();
  TCustomIniFile& Ini = *FIniFile;
  if (Kind == tkClass) {
    // This loads into the object the property already holds and never creates one. A missing key,
    // a null object or a non-persistent object leaves the property untouched.
    const std::string Section = Ini.ReadString(FCurSection, "class." + Name, "");
    if (Section.empty()) return;
    if (auto* Persistent = dynamic_cast<TPersistent*>(GetObjectProp(AInstance, PropInfo))) {
      LoadInstance(Persistent, Section);
    }
  } else if (Kind == tkInteger && IsTypeNamed(PropInfo, "TColor")) {
    const auto Present = static_cast<std::int32_t>(GetOrdProp(AInstance, PropInfo));
    std::int32_t Color;
    // The present value's text is the default, so a missing key keeps the value. Text that
    // StringToColor rejects is read again as an integer, again with the present value as default.
    if (!StringToColor(Ini.ReadString(FCurSection, Name, ColorToString(Present)), Color)) {
      Color = Ini.ReadInteger(FCurSection, Name, Present);
    }
    SetOrdProp(AInstance, PropInfo, Color);
  } else if (Kind == tkInteger && IsTypeNamed(PropInfo, "TShortCut")) {
    const auto Present = static_cast<std::uint16_t>(GetOrdProp(AInstance, PropInfo));
    SetOrdProp(AInstance, PropInfo, StringToShortCut(Ini.ReadString(FCurSection, Name, ShortCutToString(Present))));
  } else if (Kind == tkInteger || Kind == tkChar || Kind == tkWChar) {
    // Reads as an integer with the present value as default, so a missing key leaves the property
    // unchanged.
    const auto Present = static_cast<int>(GetOrdProp(AInstance, PropInfo));
    SetOrdProp(AInstance, PropInfo, Ini.ReadInteger(FCurSection, Name, Present));
  } else if (Kind == tkEnumeration) {
    // Enumerations are read back by member name, with the present member's name as the default.
    const std::string Present = GetEnumName(PropInfo->PropType, GetOrdProp(AInstance, PropInfo));
    SetOrdProp(AInstance, PropInfo, StringToEnum(PropInfo->PropType, Ini.ReadString(FCurSection, Name, Present)));
  } else if (Kind == tkFloat) {
    const std::string Present = FloatToString(GetFloatProp(AInstance, PropInfo));
    SetFloatProp(AInstance, PropInfo, StringToFloat(Ini.ReadString(FCurSection, Name, Present)));
  } else if (IsStringKind(Kind)) {
    SetStrProp(AInstance, PropInfo, UnquoteValue(Ini.ReadString(FCurSection, Name, GetStrProp(AInstance, PropInfo))));
  } else if (Kind == tkSet) {
    // Sets follow the same pattern, with the present value's set text as the default.
    const std::string Present = SetToString(PropInfo->PropType, GetOrdProp(AInstance, PropInfo));
    SetOrdProp(AInstance, PropInfo, StringToSet(PropInfo->PropType, Ini.ReadString(FCurSection, Name, Present)));
  }
  // Other kinds are left as they are.
}

void TRTTIIniLoadEngine::LoadStrings(TStrings& Strings) {
  IniReadStrings(*FIniFile, StringsSectionName(), Strings, FUnquoteStrings);
}

void TRTTIIniLoadEngine::LoadCollection(TCollection& Collection) {
  const std::string Section = CollectionSectionName();
  // Existing items are dropped and new ones come from the collection's factory through Add. A key
  // whose section name is empty or whose section is absent is skipped, so no blank item is added
  // for it.
  Collection.Clear();
  std::vector<std::string> Keys;
  FIniFile->ReadSection(Section, Keys);
  for (const std::string& Key : Keys) {
    const std::string ItemSection = FIniFile->ReadString(Section, Key, "");
    if (ItemSection.empty() || !FIniFile->SectionExists(ItemSection)) continue;
    LoadInstance(&Collection.Add(), ItemSection);
  }
}

void TRTTIIniLoadEngine::DoAfterLoad(TPersistent& AInstance) {
  if (FOnAfterLoad) FOnAfterLoad(*this, AInstance);
}

std::string TRTTIIniLoadEngine::UnquoteValue(const std::string& S) const {
  // Quotes are stripped only when FUnquoteStrings is on; otherwise the text is kept as read.
  return FUnquoteStrings ? StripQuotes(S) : S;
}

}  // namespace qv

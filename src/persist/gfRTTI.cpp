#include "persist/gfRTTI.h"

#include <algorithm>

#include "support/SysUtils.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

TTypeInfo Simple(TTypeKind Kind, const char* Name) { return TTypeInfo{Kind, Name, {}}; }

[[noreturn]] void RaiseIndexError(int Index) { throw EListError(Format(SListIndexError, Index)); }

}  // namespace

// --- class tables ------------------------------------------------------------

const std::string& TPropInfo::TypeName() const {
  return PropType->ClassInfo ? PropType->ClassInfo().Name : PropType->Name;
}

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo Info("TPersistent", nullptr, {});
  return Info;
}

std::vector<PPropInfo> GetPropList(const TPersistent& Instance) {
  std::vector<const TClassInfo*> Chain;
  for (const TClassInfo* Info = &Instance.ClassInfo(); Info; Info = Info->Parent) Chain.push_back(Info);
  std::vector<PPropInfo> List;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
    for (const TPropInfo& Prop : (*It)->Props) List.push_back(&Prop);
  }
  return List;
}

PPropInfo GetPropInfo(const TPersistent& Instance, const std::string& Name) {
  for (PPropInfo Prop : GetPropList(Instance)) {
    if (SameAsciiText(Prop->Name, Name)) return Prop;
  }
  return nullptr;
}

// --- TStrings ----------------------------------------------------------------

const TClassInfo& TStrings::StaticClassInfo() {
  static const TClassInfo Info("TStrings", &TPersistent::StaticClassInfo(), {});
  return Info;
}

void TStrings::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index > Limit) RaiseIndexError(Index);
}

const std::string& TStrings::Strings(int Index) const {
  CheckIndex(Index, Count() - 1);
  return FItems[static_cast<std::size_t>(Index)];
}

void TStrings::SetStrings(int Index, const std::string& S) {
  CheckIndex(Index, Count() - 1);
  FItems[static_cast<std::size_t>(Index)] = S;
}

int TStrings::Add(const std::string& S) {
  FItems.push_back(S);
  return Count() - 1;
}

void TStrings::Insert(int Index, const std::string& S) {
  CheckIndex(Index, Count());
  FItems.insert(FItems.begin() + Index, S);
}

void TStrings::Delete(int Index) {
  CheckIndex(Index, Count() - 1);
  FItems.erase(FItems.begin() + Index);
}

void TStrings::Reserve(int Capacity) {
  if (Capacity > 0) FItems.reserve(static_cast<std::size_t>(Capacity));
}

int TStrings::IndexOf(const std::string& S) const {
  const auto It = std::find(FItems.begin(), FItems.end(), S);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

// --- TCollection ---------------------------------------------------------------

const TClassInfo& TCollectionItem::StaticClassInfo() {
  static const TClassInfo Info("TCollectionItem", &TPersistent::StaticClassInfo(), {});
  return Info;
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  for (int i = 0; i < FCollection->Count(); ++i) {
    if (&FCollection->Items(i) == this) return i;
  }
  return -1;
}

const TClassInfo& TCollection::StaticClassInfo() {
  static const TClassInfo Info("TCollection", &TPersistent::StaticClassInfo(), {});
  return Info;
}

TCollectionItem& TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  return *FItems[static_cast<std::size_t>(Index)];
}

TCollectionItem& TCollection::Add() {
  std::unique_ptr<TCollectionItem> Item = FItemFactory();
  Item->FCollection = this;
  FItems.push_back(std::move(Item));
  return *FItems.back();
}

void TCollection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

// --- type information ----------------------------------------------------------

#define QV_SIMPLE_TYPE(Type, Kind, Name)              \
  const TTypeInfo& QVTypeInfo(Type*) {                \
    static const TTypeInfo Info = Simple(Kind, Name); \
    return Info;                                      \
  }

QV_SIMPLE_TYPE(char, tkChar, "Char")
QV_SIMPLE_TYPE(char16_t, tkWChar, "WideChar")
QV_SIMPLE_TYPE(std::int8_t, tkInteger, "ShortInt")
QV_SIMPLE_TYPE(std::uint8_t, tkInteger, "Byte")
QV_SIMPLE_TYPE(std::int16_t, tkInteger, "SmallInt")
QV_SIMPLE_TYPE(std::uint16_t, tkInteger, "Word")
QV_SIMPLE_TYPE(std::int32_t, tkInteger, "Integer")
QV_SIMPLE_TYPE(std::uint32_t, tkInteger, "Cardinal")
QV_SIMPLE_TYPE(std::int64_t, tkInt64, "Int64")
QV_SIMPLE_TYPE(float, tkFloat, "Single")
QV_SIMPLE_TYPE(double, tkFloat, "Double")
QV_SIMPLE_TYPE(std::string, tkUString, "string")
QV_SIMPLE_TYPE(TColor, tkInteger, "TColor")
QV_SIMPLE_TYPE(TShortCut, tkInteger, "TShortCut")

#undef QV_SIMPLE_TYPE

const TTypeInfo& QVTypeInfo(bool*) {
  static const TTypeInfo Info = rtti::MakeEnumTypeInfo("Boolean", {"False", "True"});
  return Info;
}

const TTypeInfo& QVTypeInfo(TTypeKind*) {
  static const TTypeInfo Info = rtti::MakeEnumTypeInfo(
      "TTypeKind",
      {"tkUnknown", "tkInteger",  "tkChar",    "tkEnumeration", "tkFloat",   "tkString",   "tkSet",    "tkClass",
       "tkMethod",  "tkWChar",    "tkLString", "tkWString",     "tkVariant", "tkArray",    "tkRecord", "tkInterface",
       "tkInt64",   "tkDynArray", "tkUString", "tkClassRef",    "tkPointer", "tkProcedure"});
  return Info;
}

const TTypeInfo& QVTypeInfo(TTypeKinds*) {
  static const TTypeInfo Info = rtti::MakeSetTypeInfo("TTypeKinds", QVTypeInfo(static_cast<TTypeKind*>(nullptr)));
  return Info;
}

namespace rtti {

const TTypeInfo& MethodTypeInfo() {
  static const TTypeInfo Info = Simple(tkMethod, "TMethod");
  return Info;
}

TTypeInfo MakeSetTypeInfo(const char* Name, const TTypeInfo& Element) {
  return TTypeInfo{tkSet, Name, Element.MemberNames};
}

TTypeInfo MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names) {
  return TTypeInfo{tkEnumeration, Name, std::vector<std::string>(Names.begin(), Names.end())};
}

}  // namespace rtti

// --- typed access ----------------------------------------------------------------

namespace {

template <typename F>
const F& Accessor(const F& Access, PPropInfo PropInfo) {
  // A descriptor without the accessor asked for is a fault of the caller.
  if (!Access) throw EConvertError("Property " + PropInfo->Name + " has no such access");
  return Access;
}

}  // namespace

std::int64_t GetOrdProp(const TPersistent& Instance, PPropInfo PropInfo) {
  return Accessor(PropInfo->GetOrd, PropInfo)(Instance);
}
void SetOrdProp(TPersistent& Instance, PPropInfo PropInfo, std::int64_t Value) {
  Accessor(PropInfo->SetOrd, PropInfo)(Instance, Value);
}
std::string GetStrProp(const TPersistent& Instance, PPropInfo PropInfo) {
  return Accessor(PropInfo->GetStr, PropInfo)(Instance);
}
void SetStrProp(TPersistent& Instance, PPropInfo PropInfo, const std::string& Value) {
  Accessor(PropInfo->SetStr, PropInfo)(Instance, Value);
}
double GetFloatProp(const TPersistent& Instance, PPropInfo PropInfo) {
  return Accessor(PropInfo->GetFloat, PropInfo)(Instance);
}
void SetFloatProp(TPersistent& Instance, PPropInfo PropInfo, double Value) {
  Accessor(PropInfo->SetFloat, PropInfo)(Instance, Value);
}
TObject* GetObjectProp(const TPersistent& Instance, PPropInfo PropInfo) {
  return Accessor(PropInfo->GetObject, PropInfo)(Instance);
}

std::string GetEnumName(PTypeInfo TypeInfo, std::int64_t Value) {
  if (Value < 0 || Value >= static_cast<std::int64_t>(TypeInfo->MemberNames.size())) return {};
  return TypeInfo->MemberNames[static_cast<std::size_t>(Value)];
}

int GetEnumValue(PTypeInfo TypeInfo, const std::string& Name) {
  for (std::size_t i = 0; i < TypeInfo->MemberNames.size(); ++i) {
    if (SameAsciiText(TypeInfo->MemberNames[i], Name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qv

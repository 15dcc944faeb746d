#pragma once
// A small reflection layer: persistable base classes, a string list, owned
// collections, and per-class tables of published properties with typed access.
//
// A class publishes its properties with one line each, at the end of its body:
//
//   class TQVOptions : public TPersistent {
//     ...
//     QV_PUBLISHED(TQVOptions, TPersistent,
//                  QV_PROP(ModChords, FModChords),
//                  QV_PROP(KeyGroups, FKeyGroups));
//   };
//
// Enumerations and sets name their members once, at namespace scope:
//
//   QV_ENUM_TYPE(TModChord, "mcNone", "mcAlt", ...);
//   QV_SET_TYPE(TModChords);

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/Sets.h"

namespace qv {

enum TTypeKind : std::uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure,
};
inline constexpr int TypeKindCount = 22;
using TTypeKinds = TSet<TTypeKind, std::uint32_t>;

// The integer types whose values the INI store writes as text.
enum class TColor : std::int32_t {};
enum class TShortCut : std::uint16_t {};

// What the engines know of a property's type. Member names are in ordinal order
// (for a set: the names of its element type).
struct TClassInfo;
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::string Name;
  std::vector<std::string> MemberNames;
  // A class type names itself through its table, looked up only when asked, as
  // the table may still be under construction (a class linking to itself).
  const TClassInfo& (*ClassInfo)() = nullptr;
};
using PTypeInfo = const TTypeInfo*;

// The root of every object a class-typed property can hold.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual std::string ClassName() const { return "TObject"; }
};

class TPersistent;

// One published property: name, type and the accessors that fit its kind
// (ordinal for integers, characters, enumerations and set bit masks).
struct TPropInfo {
  std::string Name;
  PTypeInfo PropType = nullptr;
  std::function<std::int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, std::int64_t)> SetOrd;
  std::function<std::string(const TPersistent&)> GetStr;
  std::function<void(TPersistent&, const std::string&)> SetStr;
  std::function<double(const TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<TObject*(const TPersistent&)> GetObject;

  TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
  const std::string& TypeName() const;
};
using PPropInfo = const TPropInfo*;

// The published properties a class adds to those of its parent.
struct TClassInfo {
  TClassInfo(std::string AName, const TClassInfo* AParent, std::vector<TPropInfo> AProps)
      : Name(std::move(AName)), Parent(AParent), Props(std::move(AProps)) {}
  std::string Name;
  const TClassInfo* Parent;
  std::vector<TPropInfo> Props;
};

class TPersistent : public TObject {
 public:
  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  std::string ClassName() const override { return ClassInfo().Name; }
};

// Every published property of the object's actual class, inherited ones
// first, in declaration order.
std::vector<PPropInfo> GetPropList(const TPersistent& Instance);
PPropInfo GetPropInfo(const TPersistent& Instance, const std::string& Name);

// An unsorted string list; duplicates allowed.
class TStrings : public TPersistent {
 public:
  TStrings() = default;
  TStrings(std::initializer_list<std::string> Items) : FItems(Items) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raise EListError outside 0..Count-1.
  const std::string& Strings(int Index) const;
  void SetStrings(int Index, const std::string& S);
  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  void Reserve(int Capacity);
  int IndexOf(const std::string& S) const;
  const std::vector<std::string>& Items() const { return FItems; }

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

 private:
  void CheckIndex(int Index, int Limit) const;
  std::vector<std::string> FItems;
};

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  TCollection* Collection() const { return FCollection; }
  int Index() const;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

// Owns its items; new items come from the item factory, so a loader can
// re-create items of the right class.
class TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;
  explicit TCollection(TItemFactory ItemFactory) : FItemFactory(std::move(ItemFactory)) {}
  template <std::derived_from<TCollectionItem> T>
  static std::unique_ptr<TCollection> Of() {
    return std::make_unique<TCollection>([] { return std::make_unique<T>(); });
  }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..Count-1.
  TCollectionItem& Items(int Index) const;
  TCollectionItem& Add();
  void Delete(int Index);
  void Clear() { FItems.clear(); }

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

 private:
  friend class TCollectionItem;
  TItemFactory FItemFactory;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

// --- type information of property types ----------------------------------
//
// Found through argument-dependent lookup of QVTypeInfo(T*), so an enumeration
// registers its names in its own namespace.

const TTypeInfo& QVTypeInfo(bool*);
const TTypeInfo& QVTypeInfo(char*);
const TTypeInfo& QVTypeInfo(char16_t*);
const TTypeInfo& QVTypeInfo(std::int8_t*);
const TTypeInfo& QVTypeInfo(std::uint8_t*);
const TTypeInfo& QVTypeInfo(std::int16_t*);
const TTypeInfo& QVTypeInfo(std::uint16_t*);
const TTypeInfo& QVTypeInfo(std::int32_t*);
const TTypeInfo& QVTypeInfo(std::uint32_t*);
const TTypeInfo& QVTypeInfo(std::int64_t*);
const TTypeInfo& QVTypeInfo(float*);
const TTypeInfo& QVTypeInfo(double*);
const TTypeInfo& QVTypeInfo(std::string*);
const TTypeInfo& QVTypeInfo(TColor*);
const TTypeInfo& QVTypeInfo(TShortCut*);
const TTypeInfo& QVTypeInfo(TTypeKind*);
const TTypeInfo& QVTypeInfo(TTypeKinds*);

namespace rtti {

template <typename T>
struct IsSet : std::false_type {};
template <typename E, typename Bits>
struct IsSet<TSet<E, Bits>> : std::true_type {};

template <typename T>
struct ObjectOf {
  using Type = void;
};
template <std::derived_from<TObject> T>
struct ObjectOf<T*> {
  using Type = T;
  static TObject* Get(T* const& P) { return P; }
};
template <std::derived_from<TObject> T>
struct ObjectOf<std::unique_ptr<T>> {
  using Type = T;
  static TObject* Get(const std::unique_ptr<T>& P) { return P.get(); }
};
template <typename T>
inline constexpr bool IsObject = !std::is_void_v<typename ObjectOf<T>::Type>;

const TTypeInfo& MethodTypeInfo();
template <typename T>
const TTypeInfo& ClassTypeInfoOf() {
  static const TTypeInfo Info = [] {
    TTypeInfo Result{tkClass, "TObject", {}};
    if constexpr (requires { T::StaticClassInfo(); }) Result.ClassInfo = &T::StaticClassInfo;
    return Result;
  }();
  return Info;
}

template <typename T>
const TTypeInfo& TypeInfoOf() {
  if constexpr (IsObject<T>) {
    return ClassTypeInfoOf<typename ObjectOf<T>::Type>();
  } else if constexpr (requires { typename T::result_type; }) {
    return MethodTypeInfo();
  } else {
    return QVTypeInfo(static_cast<T*>(nullptr));
  }
}

// The set type's member names are those of its element type.
TTypeInfo MakeSetTypeInfo(const char* Name, const TTypeInfo& Element);
TTypeInfo MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names);

// Fills the accessors that fit T's kind. Get(const C&) yields a T; Set(C&, T)
// is nullptr for a read-only property.
template <typename C, typename T, typename G, typename S>
void BindAccessors(TPropInfo& Info, G Get, S Set) {
  constexpr bool Writable = !std::is_null_pointer_v<S>;
  const auto Self = [](const TPersistent& I) -> const C& { return static_cast<const C&>(I); };
  const auto SelfW = [](TPersistent& I) -> C& { return static_cast<C&>(I); };
  if constexpr (IsObject<T>) {
    Info.GetObject = [=](const TPersistent& I) { return ObjectOf<T>::Get(Get(Self(I))); };
  } else if constexpr (std::is_same_v<T, std::string>) {
    Info.GetStr = [=](const TPersistent& I) { return std::string(Get(Self(I))); };
    if constexpr (Writable) Info.SetStr = [=](TPersistent& I, const std::string& V) { Set(SelfW(I), V); };
  } else if constexpr (std::is_floating_point_v<T>) {
    Info.GetFloat = [=](const TPersistent& I) { return static_cast<double>(Get(Self(I))); };
    if constexpr (Writable) Info.SetFloat = [=](TPersistent& I, double V) { Set(SelfW(I), static_cast<T>(V)); };
  } else if constexpr (IsSet<T>::value) {
    using Bits = typename T::BitsType;
    Info.GetOrd = [=](const TPersistent& I) { return static_cast<std::int64_t>(Get(Self(I)).ToBits()); };
    if constexpr (Writable) {
      Info.SetOrd = [=](TPersistent& I, std::int64_t V) { Set(SelfW(I), T::FromBits(static_cast<Bits>(V))); };
    }
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    Info.GetOrd = [=](const TPersistent& I) { return static_cast<std::int64_t>(Get(Self(I))); };
    if constexpr (Writable) {
      Info.SetOrd = [=](TPersistent& I, std::int64_t V) {
        if constexpr (std::is_same_v<T, bool>) {
          Set(SelfW(I), V != 0);
        } else if constexpr (std::is_enum_v<T>) {
          Set(SelfW(I), static_cast<T>(static_cast<std::underlying_type_t<T>>(V)));
        } else {
          Set(SelfW(I), static_cast<T>(V));
        }
      };
    }
  }
  // Methods carry no value access.
}

}  // namespace rtti

// A published property that reads and writes a field directly.
template <typename C, typename T>
TPropInfo Property(const char* Name, T C::*Field) {
  TPropInfo Info;
  Info.Name = Name;
  Info.PropType = &rtti::TypeInfoOf<T>();
  const auto Get = [Field](const C& I) -> const T& { return I.*Field; };
  if constexpr (std::is_copy_assignable_v<T>) {
    rtti::BindAccessors<C, T>(Info, Get, [Field](C& I, const T& V) { I.*Field = V; });
  } else {
    rtti::BindAccessors<C, T>(Info, Get, nullptr);
  }
  return Info;
}

// A published property read by a getter method and written by a setter method.
template <typename C, typename T, typename P>
TPropInfo Property(const char* Name, T (C::*Getter)() const, void (C::*Setter)(P)) {
  TPropInfo Info;
  Info.Name = Name;
  Info.PropType = &rtti::TypeInfoOf<T>();
  rtti::BindAccessors<C, T>(
      Info, [Getter](const C& I) { return (I.*Getter)(); }, [Setter](C& I, const T& V) { (I.*Setter)(V); });
  return Info;
}

// Typed access, by property descriptor.
std::int64_t GetOrdProp(const TPersistent& Instance, PPropInfo PropInfo);
void SetOrdProp(TPersistent& Instance, PPropInfo PropInfo, std::int64_t Value);
std::string GetStrProp(const TPersistent& Instance, PPropInfo PropInfo);
void SetStrProp(TPersistent& Instance, PPropInfo PropInfo, const std::string& Value);
double GetFloatProp(const TPersistent& Instance, PPropInfo PropInfo);
void SetFloatProp(TPersistent& Instance, PPropInfo PropInfo, double Value);
TObject* GetObjectProp(const TPersistent& Instance, PPropInfo PropInfo);

// The member name of an ordinal; empty when the ordinal has none.
std::string GetEnumName(PTypeInfo TypeInfo, std::int64_t Value);
// The ordinal of a member name, letter case ignored; -1 when no member has it.
int GetEnumValue(PTypeInfo TypeInfo, const std::string& Name);

}  // namespace qv

// Publishes the listed properties of Class on top of those of Base. Leaves the
// access at public.
#define QV_PUBLISHED(Class, Base, ...)                                                   \
 public:                                                                                 \
  static const ::qv::TClassInfo& StaticClassInfo() {                                     \
    using Self = Class;                                                                  \
    static const ::qv::TClassInfo Info(#Class, &Base::StaticClassInfo(), {__VA_ARGS__}); \
    return Info;                                                                         \
  }                                                                                      \
  const ::qv::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }       \
  static_assert(true)

// One published property read and written through a field of the class.
#define QV_PROP(Name, Field) ::qv::Property(#Name, &Self::Field)
// One published property read by a getter and written by a setter.
#define QV_PROP_RW(Name, Getter, Setter) ::qv::Property(#Name, &Self::Getter, &Self::Setter)

// Names the members of an enumeration, in ordinal order.
#define QV_ENUM_TYPE(Type, ...)                                                             \
  inline const ::qv::TTypeInfo& QVTypeInfo(Type*) {                                         \
    static const ::qv::TTypeInfo Info = ::qv::rtti::MakeEnumTypeInfo(#Type, {__VA_ARGS__}); \
    return Info;                                                                            \
  }                                                                                         \
  static_assert(true)

// Names a set type; its members are those of the registered element type.
#define QV_SET_TYPE(Type)                                                                                           \
  inline const ::qv::TTypeInfo& QVTypeInfo(Type*) {                                                                 \
    static const ::qv::TTypeInfo Info = ::qv::rtti::MakeSetTypeInfo(#Type, ::qv::rtti::TypeInfoOf<Type::Member>()); \
    return Info;                                                                                                    \
  }                                                                                                                 \
  static_assert(true)

#pragma once
// Walks the published properties of an object, and stores such objects into an
// INI file or loads them back, following nested objects, string lists and
// collections into sections of their own.

#include <functional>
#include <string>
#include <vector>

#include "persist/gfRTTI.h"
#include "persist/gfStacks.h"
#include "support/IniFiles.h"

namespace qv {

class TRTTIEngine;

using TRTTIPropertyEvent =
    std::function<void(TRTTIEngine& sender, TPersistent& AInstance, PPropInfo PropInfo, bool& Handled)>;
using TRTTIClassNotificationEvent = std::function<void(TObject& sender, TPersistent& AInstance)>;

// Every kind from tkUnknown through tkUString.
inline constexpr TTypeKinds DefaultPropKinds = TTypeKinds::FromBits(0x7FFFF);
// The kinds the INI engines visit.
inline constexpr TTypeKinds IniPropKinds = {tkInteger, tkChar,  tkEnumeration, tkFloat,   tkString, tkSet,
                                            tkClass,   tkWChar, tkLString,     tkWString, tkInt64,  tkUString};

class TRTTIEngine : public TPersistent {
 public:
  TRTTIEngine() = default;

  // Calls DoProperty for each published property of a kind in PropKinds, in
  // name order. Raises ERTTIError "Null instance" without an object.
  void EnumerateProperties(TPersistent* AInstance);

  TTypeKinds PropKinds() const { return FPropKinds; }
  // Refused with ERTTIError while a walk is in progress.
  virtual void SetPropKinds(TTypeKinds Value);
  const TRTTIPropertyEvent& OnProperty() const { return FOnProperty; }
  void SetOnProperty(TRTTIPropertyEvent Value) { FOnProperty = std::move(Value); }
  bool IsBusy() const { return FIsBusy; }

 protected:
  virtual void CheckInstance(TPersistent* AInstance);
  virtual void BeforeEnumerate(TPersistent* AInstance);
  virtual void AfterEnumerate(TPersistent* AInstance);
  virtual void DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled);

  TTypeKinds FPropKinds = DefaultPropKinds;

 private:
  void WalkProperties(TPersistent& AInstance);

  bool FIsBusy = false;
  TRTTIPropertyEvent FOnProperty;

  QV_PUBLISHED(TRTTIEngine, TPersistent, QV_PROP_RW(PropKinds, PropKinds, SetPropKinds),
               QV_PROP(OnProperty, FOnProperty));
};

// What the store and load engines share: the INI file, the current section,
// the enclosing sections and the rules that name nested sections.
class TRTTIIniEngine : public TRTTIEngine {
 public:
  TRTTIIniEngine();

  std::string ClassSectionName(const std::string& PropName) const { return FCurSection + "." + PropName; }
  std::string StringsSectionName() const { return FCurSection + ".strings"; }
  std::string CollectionSectionName() const { return FCurSection + ".collection"; }

 protected:
  // Makes Section current for the object, for the scope's lifetime. An object
  // met again while it is still in progress would recurse without end, so that
  // raises ERTTIError under the given operation's name.
  class TSectionScope {
   public:
    TSectionScope(TRTTIIniEngine& Engine, TPersistent* AInstance, const std::string& Section, const char* Operation);
    ~TSectionScope();
    TSectionScope(const TSectionScope&) = delete;
    TSectionScope& operator=(const TSectionScope&) = delete;

   private:
    TRTTIIniEngine& FEngine;
  };

  // Checks the arguments of IniStore and IniLoad and resets the state.
  void Start(TPersistent* AInstance, TCustomIniFile* AIniFile, const std::string& ASection, const char* Operation);

  TCustomIniFile* FIniFile = nullptr;
  std::string FCurSection;
  TStringStack FSectionStack;

 private:
  std::vector<const TPersistent*> FInProgress;
};

class TRTTIIniStoreEngine : public TRTTIIniEngine {
 public:
  TRTTIIniStoreEngine() = default;

  void IniStore(TPersistent* AInstance, TCustomIniFile* AIniFile, const std::string& ASection);
  // Stores into a copy of the file held in memory and replaces the file at
  // once only when the whole store worked, so a failure leaves the old file.
  void IniStore(TPersistent* AInstance, const std::string& FN, const std::string& ASection);

  bool SmartProperties() const { return FSmartProperties; }
  void SetSmartProperties(bool Value) { FSmartProperties = Value; }
  bool QuoteStrings() const { return FQuoteStrings; }
  void SetQuoteStrings(bool Value) { FQuoteStrings = Value; }
  const TRTTIClassNotificationEvent& OnBeforeStore() const { return FOnBeforeStore; }
  void SetOnBeforeStore(TRTTIClassNotificationEvent Value) { FOnBeforeStore = std::move(Value); }

 protected:
  void DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) override;
  void StoreInstance(TPersistent* AInstance, const std::string& Section);
  void StoreStrings(const TStrings& Strings);
  void StoreCollection(TCollection& Collection);
  void DoBeforeStore(TPersistent& AInstance);
  std::string QuoteValue(const std::string& S) const;

 private:
  bool FQuoteStrings = false;
  bool FSmartProperties = true;
  TRTTIClassNotificationEvent FOnBeforeStore;
};

class TRTTIIniLoadEngine : public TRTTIIniEngine {
 public:
  void IniLoad(TPersistent* AInstance, TCustomIniFile* AIniFile, const std::string& ASection);
  // Does nothing when no file exists at FN.
  void IniLoad(TPersistent* AInstance, const std::string& FN, const std::string& ASection);

  bool UnquoteStrings() const { return FUnquoteStrings; }
  void SetUnquoteStrings(bool Value) { FUnquoteStrings = Value; }
  const TRTTIClassNotificationEvent& OnAfterLoad() const { return FOnAfterLoad; }
  void SetOnAfterLoad(TRTTIClassNotificationEvent Value) { FOnAfterLoad = std::move(Value); }

 protected:
  void DoProperty(TPersistent& AInstance, PPropInfo PropInfo, bool& Handled) override;
  void LoadInstance(TPersistent* AInstance, const std::string& Section);
  void LoadStrings(TStrings& Strings);
  void LoadCollection(TCollection& Collection);
  void DoAfterLoad(TPersistent& AInstance);
  std::string UnquoteValue(const std::string& S) const;

 private:
  bool FUnquoteStrings = false;
  TRTTIClassNotificationEvent FOnAfterLoad;
};

}  // namespace qv

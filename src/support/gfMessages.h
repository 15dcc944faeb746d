#pragma once
// The library's message table. Texts are passed through Localize at the moment
// of use, never cached in translated form.

namespace qv {

inline constexpr const char* SCannotSetPropKinds = "Cannot set or change property set";
inline constexpr const char* SRTTIEngineBusy = "RTTI engine busy";
inline constexpr const char* SNullInstance = "Null instance";
inline constexpr const char* SCannotStoreInstance = "Cannot store instance using RTTI";
inline constexpr const char* SCannotLoadInstance = "Cannot load instance using RTTI";
inline constexpr const char* SNullSectionName = "Null section name";
inline constexpr const char* SNullIniFile = "Null INI file";
inline constexpr const char* SCannotStoreNonPersistent =
    "Cannot store class properties that do not inherit from TPersistent (%s - %s)";
inline constexpr const char* SCannotStorePropType = "Cannot store properties of type \"%s\" (\"%s\")";
inline constexpr const char* SStackEmpty = "Stack is empty.";
// Reason part under the store or load operation: the object graph leads back
// to an object that is still being stored or loaded.
inline constexpr const char* SObjectCycle = "Circular reference to an object already in progress";

// Joins a failed operation and its reason; the pattern itself is not translated.
inline constexpr const char* SOperationReason = "%s: %s";

}  // namespace qv

#pragma once
// An environment variable of this process set for an object's lifetime.

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/Console.h"

namespace qv::testing {

class TScopedVariable {
 public:
  // Unset while the object lives where value is nothing.
  TScopedVariable(const char* name, const std::optional<std::string>& value) : FName(name) {
    std::string old;
    if (platform::ReadEnvironmentVariable(name, old)) FOld = old;
    Set(value ? value->c_str() : nullptr);
  }
  ~TScopedVariable() { Set(FOld ? FOld->c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(FName, value);
#else
    if (value) {
      setenv(FName, value, 1);
    } else {
      unsetenv(FName);
    }
#endif
  }

  const char* FName;
  std::optional<std::string> FOld;
};

}  // namespace qv::testing

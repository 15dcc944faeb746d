#pragma once
// The library's exception classes. A handler for EGFException catches every
// error the library raises itself; errors of the layer beneath (files, lists,
// conversions) keep their own classes.

#include <string>

#include "support/SysUtils.h"
#include "support/gfLoc.h"

namespace qv {

class EGFException : public Exception {
 public:
  using Exception::Exception;

  // The message translated.
  static EGFException CreateLoc(const std::string& msg) { return EGFException(Localize(msg)); }

  // The pattern translated first, then formatted with the arguments.
  template <typename... Args>
  static EGFException CreateFmtLoc(const std::string& msg, const Args&... args) {
    return EGFException(Format(Localize(msg), args...));
  }
};

class ERTTIError : public EGFException {
 public:
  using EGFException::EGFException;
};

class EConfigError : public EGFException {
 public:
  using EGFException::EGFException;
};

// Raises ERTTIError with the message as given; callers translate and format it.
[[noreturn]] void RaiseRTTIError(const std::string& msg);

// "operation: reason", each piece translated on its own.
std::string OperationFailedMessage(const std::string& operation, const std::string& reason);

// QuoteChar + S + QuoteChar; quote characters inside S are left as they are.
std::string QuoteString(const std::string& s, char quoteChar);

}  // namespace qv

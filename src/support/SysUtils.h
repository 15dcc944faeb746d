#pragma once
// The errors of the basic containers and files beneath the library (their root,
// Exception, is the program's own), and printf-style formatting.

#include <cstdio>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/Exception.h"

namespace qv {

// A list or string list was indexed outside its bounds.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// An INI file could not be written.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// A text could not be converted to the value asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A folder (with its parents) could not be created.
class EFolderError : public Exception {
 public:
  using Exception::Exception;
};

// Messages of the layer beneath the library.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SIniFileWriteError = "Unable to write to %s";
inline constexpr const char* SIniFileReadError = "Unable to read %s: %s";
inline constexpr const char* SCannotCreateDir = "Unable to create directory";

namespace detail {
template <typename T>
decltype(auto) FormatArg(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.c_str();
  } else {
    return value;
  }
}
}  // namespace detail

// printf-style formatting; std::string arguments may be passed for %s.
template <typename... Args>
std::string Format(const std::string& pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return pattern;
  } else {
    const int size = std::snprintf(nullptr, 0, pattern.c_str(), detail::FormatArg(args)...);
    if (size <= 0) return size == 0 ? std::string() : pattern;
    std::string result(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(result.data(), result.size(), pattern.c_str(), detail::FormatArg(args)...);
    result.resize(static_cast<std::size_t>(size));
    return result;
  }
}

}  // namespace qv

#pragma once
// What the version information reads about a file: its version resource,
// queried by sub-block path the way Windows' VerQueryValueW answers, and the
// date stamp of the file. The native implementation is chosen by the build;
// tests may install a fake.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::platform {

// The numbers of VS_FIXEDFILEINFO that callers read.
struct TFixedFileInfo {
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
  std::uint32_t ProductVersionMS = 0;
  std::uint32_t ProductVersionLS = 0;
  std::uint32_t FileFlagsMask = 0;
  std::uint32_t FileFlags = 0;
};

// A local date and time with whole seconds.
struct TLocalTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// One file's version resource, held while it is queried. Every query answers
// false when the resource has no such entry.
class IVersionBlock {
 public:
  virtual ~IVersionBlock() = default;

  // "\VarFileInfo\Translation": the entries, language in the low 16 bits and
  // code page in the high 16 bits.
  virtual bool QueryTranslations(std::vector<std::uint32_t>& entries) = 0;
  // A string value, e.g. "StringFileInfo\040904B0\CompanyName".
  virtual bool QueryString(const std::string& subBlock, std::string& value) = 0;
  // "\": the fixed file information.
  virtual bool QueryFixedInfo(TFixedFileInfo& info) = 0;
};

class IVersionResources {
 public:
  virtual ~IVersionResources() = default;

  // The version resource of the file; nullptr when it has none (or cannot be read).
  virtual std::unique_ptr<IVersionBlock> Load(const std::string& path) = 0;
  // The file's last-write time in local time; false when it cannot be read.
  virtual bool LastWriteLocalTime(const std::string& path, TLocalTime& time) = 0;
};

// The build's own implementation.
IVersionResources& NativeVersionResources();

namespace detail {
inline IVersionResources* gVersionResources = nullptr;
}

// The implementation in use: the native one unless a test installed another.
inline IVersionResources& VersionResources() {
  return detail::gVersionResources ? *detail::gVersionResources : NativeVersionResources();
}
// Installs a replacement (nullptr restores the native one). Returns the previous one.
inline IVersionResources* SetVersionResources(IVersionResources* replacement) {
  return std::exchange(detail::gVersionResources, replacement);
}

}  // namespace qv::platform

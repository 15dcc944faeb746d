// Executables here carry no version resource. The running program answers with
// a record compiled in from the build's version definition, laid out as the
// Windows resource is (US English, Unicode); every other file has none.

#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <map>

#include "VersionRecord.h"
#include "platform/VersionResource.h"

namespace qv::platform {

namespace {

class TCompiledVersionBlock : public IVersionBlock {
 public:
  bool QueryTranslations(std::vector<std::uint32_t>& entries) override {
    entries = {0x0409u | (0x04B0u << 16)};
    return true;
  }

  bool QueryString(const std::string& subBlock, std::string& value) override {
    static const std::map<std::string, std::string> Strings = {
        {"CompanyName", version::CompanyName},
        {"FileDescription", version::FileDescription},
        {"FileVersion", version::FileVersion},
        {"InternalName", version::InternalName},
        {"LegalCopyright", version::LegalCopyright},
        {"OriginalFilename", version::OriginalFilename},
        {"ProductName", version::ProductName},
        {"ProductVersion", version::ProductVersion},
        {"Comments", version::Comments},
    };
    static const std::string Prefix = "StringFileInfo\\040904B0\\";
    // Sub-block names compare without regard to case, as on Windows.
    if (subBlock.size() <= Prefix.size() || !EqualAsciiIgnoreCase(subBlock.substr(0, Prefix.size()), Prefix)) {
      return false;
    }
    const std::string Key = subBlock.substr(Prefix.size());
    for (const auto& [Name, Text] : Strings) {
      if (EqualAsciiIgnoreCase(Name, Key)) {
        value = Text;
        return true;
      }
    }
    return false;
  }

  bool QueryFixedInfo(TFixedFileInfo& info) override {
    info = TFixedFileInfo{};
    info.FileVersionMS = (std::uint32_t{version::Major} << 16) | version::Minor;
    info.FileVersionLS = (std::uint32_t{version::Release} << 16) | version::Build;
    info.ProductVersionMS = info.FileVersionMS;
    info.ProductVersionLS = info.FileVersionLS;
    info.FileFlagsMask = 0x3F;  // VS_FFI_FILEFLAGSMASK
    info.FileFlags = 0;
    return true;
  }

 private:
  static bool EqualAsciiIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto Lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
      if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
  }
};

class TPosixVersionResources : public IVersionResources {
 public:
  std::unique_ptr<IVersionBlock> Load(const std::string& path) override {
    // The same file as the running executable, under whatever name (a link
    // included), carries the record.
    std::error_code Error;
    if (path.empty() || !std::filesystem::equivalent(path, "/proc/self/exe", Error) || Error) return nullptr;
    return std::make_unique<TCompiledVersionBlock>();
  }

  bool LastWriteLocalTime(const std::string& path, TLocalTime& time) override {
    struct stat Status;
    if (path.empty() || stat(path.c_str(), &Status) != 0) return false;
    struct tm Local;
    if (!localtime_r(&Status.st_mtime, &Local)) return false;
    time = TLocalTime{Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday,
                      Local.tm_hour,        Local.tm_min,     Local.tm_sec > 59 ? 59 : Local.tm_sec};
    return true;
  }
};

}  // namespace

IVersionResources& NativeVersionResources() {
  static TPosixVersionResources Instance;
  return Instance;
}

}  // namespace qv::platform

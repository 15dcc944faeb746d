#include <windows.h>

#include <cwchar>

#include "platform/VersionResource.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

using win32::Narrow;
using win32::Widen;

namespace {

class TWin32VersionBlock : public IVersionBlock {
 public:
  // A block that GetFileVersionInfoW could not fill stays empty and answers nothing.
  TWin32VersionBlock(const std::wstring& path, DWORD size) : FData(size, 0) {
    FFilled = GetFileVersionInfoW(path.c_str(), 0, size, FData.data()) != FALSE;
  }

  bool QueryTranslations(std::vector<std::uint32_t>& entries) override {
    void* Data = nullptr;
    UINT Length = 0;
    if (!Query(L"\\VarFileInfo\\Translation", Data, Length)) return false;
    const auto* Words = static_cast<const WORD*>(Data);
    entries.clear();
    for (UINT i = 0; i + 1 < Length / sizeof(WORD); i += 2) {
      entries.push_back(static_cast<std::uint32_t>(Words[i]) | (static_cast<std::uint32_t>(Words[i + 1]) << 16));
    }
    return true;
  }

  bool QueryString(const std::string& subBlock, std::string& value) override {
    void* Data = nullptr;
    UINT Length = 0;
    if (!Query(Widen(subBlock).c_str(), Data, Length)) return false;
    // Length counts characters, the terminator usually included.
    const auto* Text = static_cast<const wchar_t*>(Data);
    value = Narrow(std::wstring_view(Text, wcsnlen(Text, Length)));
    return true;
  }

  bool QueryFixedInfo(TFixedFileInfo& info) override {
    void* Data = nullptr;
    UINT Length = 0;
    if (!Query(L"\\", Data, Length) || Length < sizeof(VS_FIXEDFILEINFO)) return false;
    const auto* Fixed = static_cast<const VS_FIXEDFILEINFO*>(Data);
    info.FileVersionMS = Fixed->dwFileVersionMS;
    info.FileVersionLS = Fixed->dwFileVersionLS;
    info.ProductVersionMS = Fixed->dwProductVersionMS;
    info.ProductVersionLS = Fixed->dwProductVersionLS;
    info.FileFlagsMask = Fixed->dwFileFlagsMask;
    info.FileFlags = Fixed->dwFileFlags;
    return true;
  }

 private:
  bool Query(const wchar_t* subBlock, void*& data, UINT& length) {
    if (!FFilled) return false;
    return VerQueryValueW(FData.data(), subBlock, &data, &length) != FALSE && data != nullptr;
  }

  std::vector<BYTE> FData;
  bool FFilled = false;
};

class TWin32VersionResources : public IVersionResources {
 public:
  std::unique_ptr<IVersionBlock> Load(const std::string& path) override {
    const std::wstring WidePath = Widen(path);
    DWORD Handle = 0;
    const DWORD Size = GetFileVersionInfoSizeW(WidePath.c_str(), &Handle);
    if (Size == 0) return nullptr;
    return std::make_unique<TWin32VersionBlock>(WidePath, Size);
  }

  bool LastWriteLocalTime(const std::string& path, TLocalTime& time) override {
    WIN32_FILE_ATTRIBUTE_DATA Attributes;
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &Attributes)) return false;
    // The zone rules of that day, not today's, give its local time.
    SYSTEMTIME Utc;
    SYSTEMTIME Local;
    if (!FileTimeToSystemTime(&Attributes.ftLastWriteTime, &Utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &Utc, &Local)) {
      return false;
    }
    time = TLocalTime{Local.wYear, Local.wMonth, Local.wDay, Local.wHour, Local.wMinute, Local.wSecond};
    return true;
  }
};

}  // namespace

IVersionResources& NativeVersionResources() {
  static TWin32VersionResources Instance;
  return Instance;
}

}  // namespace qv::platform

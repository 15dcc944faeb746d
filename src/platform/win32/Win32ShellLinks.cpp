// Hotkeys of shortcut files, read through the shell's own link object
// (IShellLinkW over IPersistFile), never by parsing the file format here.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "platform/ShellLinks.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

namespace {

// COM for as long as it lives, on this thread. A thread that already runs COM
// in another mode is used as it is.
class TComScope {
 public:
  TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TComScope() {
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  HRESULT FResult;
};

template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() {
    if (FPtr) FPtr->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  T** Out() { return &FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  T* FPtr = nullptr;
};

constexpr int MaxDepth = 8;

bool IsShortcutFile(const std::filesystem::path& path) {
  return CompareStringOrdinal(path.extension().c_str(), -1, L".lnk", -1, TRUE) == CSTR_EQUAL;
}

class TWin32ShellLinks final : public IShellLinks {
 public:
  std::vector<TShellLinkHotkey> HotkeysUnder(const std::string& folder, bool subfolders,
                                             std::vector<std::string>& unreadable) override {
    std::vector<TShellLinkHotkey> found;
    if (folder.empty()) return found;
    const TComScope com;
    TComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Out())))) {
      unreadable.push_back(folder);
      return found;
    }
    TComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out())))) {
      unreadable.push_back(folder);
      return found;
    }
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(win32::Widen(folder), options, error), end;
         !error && it != end; it.increment(error)) {
      // Links to other folders are not followed, and nothing below MaxDepth
      // is looked at: a desktop may well be a whole home folder.
      if (!subfolders || it.depth() >= MaxDepth) it.disable_recursion_pending();
      const std::filesystem::path& path = it->path();
      std::error_code kindError;
      if (!it->is_regular_file(kindError) || !IsShortcutFile(path)) continue;
      const std::string name = win32::Narrow(path.native());
      WORD hotkey = 0;
      if (FAILED(file->Load(path.c_str(), STGM_READ)) || FAILED(link->GetHotkey(&hotkey))) {
        unreadable.push_back(name);
        continue;
      }
      if (hotkey == 0) continue;
      wchar_t target[MAX_PATH + 1] = {};
      if (FAILED(link->GetPath(target, MAX_PATH, nullptr, 0))) target[0] = L'\0';
      found.push_back({name, win32::Narrow(target), hotkey});
    }
    return found;
  }
};

}  // namespace

IShellLinks& NativeShellLinks() {
  static TWin32ShellLinks links;
  return links;
}

}  // namespace qv::platform

// The process table of Windows, from a Tool Help snapshot: the executable's
// file name of every process.

#include <windows.h>
#include <tlhelp32.h>

#include "platform/ProcessTable.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

namespace {

class TWin32ProcessTable final : public IProcessTable {
 public:
  std::vector<std::string> ProgramNames() override {
    std::vector<std::string> names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      // A process that is still starting (or already ending) may have no
      // executable name yet; it names no program.
      if (entry.szExeFile[0] != L'\0') names.push_back(win32::Narrow(entry.szExeFile));
    }
    CloseHandle(snapshot);
    return names;
  }
};

}  // namespace

IProcessTable& NativeProcessTable() {
  static TWin32ProcessTable table;
  return table;
}

}  // namespace qv::platform

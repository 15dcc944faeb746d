#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/Console.h"
#include "platform/win32/WideString.h"

namespace qv::platform {

std::vector<std::string> ConsoleArguments(int, char**) {
  // The narrow argv is in the ANSI code page; the wide command line is exact.
  std::vector<std::string> arguments;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) arguments.push_back(win32::Narrow(wide[i]));
    LocalFree(wide);
  }
  return arguments;
}

TProcessCommandLine ProcessCommandLine() {
  TProcessCommandLine line;
  line.Text = win32::Narrow(GetCommandLineW());
  return line;
}

void PrepareConsoleOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // UTF-8 output shows correctly in a console window.
  SetConsoleOutputCP(CP_UTF8);
}

bool ReadEnvironmentVariable(const std::string& name, std::string& value) {
  const std::wstring wideName = win32::Widen(name);
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value.clear();  // set, but empty
    return true;
  }
  std::wstring buffer(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), size);
  buffer.resize(length);
  value = win32::Narrow(buffer);
  return true;
}

}  // namespace qv::platform

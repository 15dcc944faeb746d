#include "support/gfSystem.h"

#include "platform/TargetOS.h"
#include "support/gfPaths.h"

namespace qv {

namespace {

// Extension of a shell target: from its last dot, unless a delimiter follows
// the dot (then the dot belonged to a folder or host name).
std::string ShellTargetExtension(const std::string& FileName) {
  constexpr const char* delimiters = TargetIsWindows ? "\\:" : "\\:/";
  const std::size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || FileName.find_first_of(delimiters, dot) != std::string::npos) {
    return std::string();
  }
  return FileName.substr(dot);
}

// ASCII only: a locale's case mapping must not turn some other text into ".HTM".
std::string AsciiUpperCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

std::string GetSpecialFolderPath(int Csidl) { return NormalizeFolderPath(platform::System().SpecialFolderPath(Csidl)); }

std::string GetSystemFolder(TSystemFolder Kind) {
  return GetSpecialFolderPath(SystemFolderCsidl[static_cast<std::size_t>(Kind)]);
}

std::string ReadRegistryString(platform::TRegistryRoot RootKey, const std::string& KeyPath,
                               const std::string& ValueName) {
  return platform::System().ReadRegistryString(RootKey, KeyPath, ValueName);
}

bool ShellOpen(const std::string& FileName, const std::string& Params, const std::string& Directory, int ShowCmd,
               const std::string& Verb) {
  platform::ISystem& system = platform::System();
  if (system.ShellOpen({Verb, FileName, Params, Directory, ShowCmd})) return true;
  // Only .htm gets the fallback; .html and everything else simply fail.
  if (AsciiUpperCase(ShellTargetExtension(FileName)) != ".HTM") return false;
  system.StartOpenWithForHtml();
  return true;
}

}  // namespace qv

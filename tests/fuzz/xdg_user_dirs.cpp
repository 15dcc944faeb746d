// ~/.config/user-dirs.dirs and the XDG variables, as the Linux build maps the
// Windows special folders onto them: every folder found is absolute or none,
// and a line written for a folder found, added at the end, reads the same
// (the last usable line wins).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/posix/XdgFolders.h"

namespace {

using namespace qv::platform::posix;

constexpr std::string_view Names[] = {"DESKTOP", "DOCUMENTS", "TEMPLATES", "PICTURES", "DOWNLOAD", "MUSIC"};

// In double quotes, with the shell's escapes for quote and backslash.
std::string DirLine(std::string_view Name, const std::string& Folder) {
  std::string Line = "XDG_" + std::string(Name) + "_DIR=\"";
  for (const char c : Folder) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') Line += '\\';
    Line += c;
  }
  return Line + "\"";
}

bool IsAbsoluteOrNone(const std::string& Folder) { return Folder.empty() || Folder.front() == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Text = qv::fuzz::Bytes(Data, Size);
  const std::string Home = "/home/user";
  for (const std::string_view Name : Names) {
    const std::string Folder = XdgUserDir(Text, Name, Home);
    QV_FUZZ_CHECK(IsAbsoluteOrNone(Folder));
    QV_FUZZ_CHECK(XdgUserDir(Text, Name, "").empty() || !Folder.empty());
    if (Folder.empty()) continue;
    QV_FUZZ_CHECK(XdgUserDir(DirLine(Name, Folder), Name, Home) == Folder);
    QV_FUZZ_CHECK(XdgUserDir(Text + "\n" + DirLine(Name, Folder) + "\n", Name, Home) == Folder);
  }

  // The same text as the variables, line by line.
  TXdgEnvironment Env;
  Env.Home = Home;
  std::string* Fields[] = {&Env.ConfigHome, &Env.DataHome, &Env.ConfigDirs};
  std::size_t Start = 0;
  for (std::string* Field : Fields) {
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    if (Start <= Text.size()) *Field = Text.substr(Start, End - Start);
    Start = End + 1;
  }
  for (int Csidl = 0; Csidl < 64; ++Csidl) {
    QV_FUZZ_CHECK(IsAbsoluteOrNone(XdgSpecialFolder(Csidl, Env, Text)));
  }
  QV_FUZZ_CHECK(IsAbsoluteOrNone(XdgConfigHome(Env)) && !XdgConfigHome(Env).empty());
  return 0;
}

// Who holds it, on Windows: a shortcut file with a hotkey, made by the test
// through the shell's own link object in the user's Start-menu folder, is
// found by quorvel-cli with its hotkey and its target.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>
#include <string>

#include "common/Process.h"
#include "common/TempFolder.h"

namespace qv {
namespace {

// A folder of the test's own inside the user's Start menu, removed afterwards.
class TStartMenuFolder {
 public:
  TStartMenuFolder() {
    wchar_t startMenu[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_STARTMENU, nullptr, SHGFP_TYPE_CURRENT, startMenu))) return;
    std::random_device random;
    FPath = std::filesystem::path(startMenu) / L"Programs" / (L"Quorvel test " + std::to_wstring(random()));
    std::filesystem::create_directories(FPath);
  }
  ~TStartMenuFolder() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  TStartMenuFolder(const TStartMenuFolder&) = delete;
  TStartMenuFolder& operator=(const TStartMenuFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// Saves a shortcut to `target` with the hotkey word (key in the low byte, modifier flags in the high byte).
bool SaveShortcut(const std::filesystem::path& file, const std::filesystem::path& target, WORD hotkey) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* persist = nullptr;
  const bool saved = SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetHotkey(hotkey)) &&
                     SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                     SUCCEEDED(persist->Save(file.c_str(), TRUE));
  if (persist) persist->Release();
  link->Release();
  return saved;
}

TEST(Win32OwnersIntegration, AStartMenuShortcutsHotkeyIsFoundWithItsTarget) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  const TStartMenuFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::filesystem::path file = folder.Path() / L"Quorvel Editor.lnk";
  const std::filesystem::path target = std::filesystem::u8path(testing::BuildExecutable("quorvel-cli"));
  ASSERT_TRUE(SaveShortcut(file, target, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT)));
  // A shortcut without a hotkey is none of the shell's hotkeys.
  ASSERT_TRUE(SaveShortcut(folder.Path() / L"Plain.lnk", target, 0));
  CoUninitialize();

  const testing::TProcessResult r =
      testing::RunProcess({testing::CliExecutable(), "owners", "--format", "json"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  const std::string fileText = testing::PathText(file);
  int found = 0;
  for (const nlohmann::json& binding : doc["bindings"]) {
    const std::string name = binding["file"].is_string() ? binding["file"].get<std::string>() : std::string();
    if (name.find("Quorvel test ") == std::string::npos) continue;
    ++found;
    EXPECT_EQ(CompareStringOrdinal(std::filesystem::u8path(name).c_str(), -1, file.c_str(), -1, TRUE), CSTR_EQUAL)
        << name << " is not " << fileText;
    EXPECT_EQ(binding["combination"], "Alt+Ctrl+Q");
    EXPECT_EQ(binding["source"], "shortcut file");
    EXPECT_EQ(binding["holder"], "explorer.exe");
    EXPECT_TRUE(binding["line"].is_null());
    const std::string program = binding["program"];
    EXPECT_EQ(CompareStringOrdinal(std::filesystem::u8path(program).c_str(), -1, target.c_str(), -1, TRUE), CSTR_EQUAL)
        << program << " is not " << testing::PathText(target);
  }
  EXPECT_EQ(found, 1) << r.Out;

  const testing::TProcessResult check = testing::RunProcess(
      {testing::CliExecutable(), "check", "Alt+Ctrl+Q"}, {{"QUORVEL_NULL_PROBE", " "}});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  EXPECT_EQ(check.Out.rfind("Alt+Ctrl+Q: free; declared for ", 0), 0u) << check.Out;
  EXPECT_NE(check.Out.find("(shortcut file, "), std::string::npos) << check.Out;
}

}  // namespace
}  // namespace qv

// Who holds it, on Windows: a shortcut file with a hotkey, made by the test
// through the shell's own link object in the user's Start-menu folder, is
// found by quorvel-cli with its hotkey and its target. Stand-in processes
// under AutoHotkey's and PowerToys' file names run scripts and settings
// written from those programs' documentation, and the user's settings turn
// the shell's own shortcuts off and on.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/Process.h"
#include "common/TempFolder.h"

namespace qv {
namespace {

// A folder of the test's own inside the user's Start menu, removed afterwards.
class TStartMenuFolder {
 public:
  // Puts the folder under the user's Start menu "Programs" with a random number in its name, so
  // separate runs do not share a folder; if the shell cannot name the Start menu, FPath stays
  // empty and the test's empty-path assertion stops it.
  TStartMenuFolder() {
    wchar_t startMenu[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_STARTMENU, nullptr, SHGFP_TYPE_CURRENT, startMenu))) return;
    std::random_device random;
    FPath = std::filesystem::path(startMenu) / L"Programs" / (L"Quorvel test " + std::to_wstring(random()));
    std::filesystem::create_directories(FPath);
  }
  ~TStartMenuFolder() {
    std::error_code ignored;
    // Removes only a folder this object made, and the error code swallows failures so that cleanup
    // never throws from the destructor.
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
  // Shell link objects are COM objects, so the calling thread must already have COM initialised,
  // as the shortcut test does first.
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* persist = nullptr;
  // The && chain stops at the first failed step, so persist stays null unless QueryInterface
  // succeeded; only what was obtained is released below.
  const bool saved = SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetHotkey(hotkey)) &&
                     SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                     SUCCEEDED(persist->Save(file.c_str(), TRUE));
  if (persist) persist->Release();
  link->Release();
  return saved;
}

// The shortcut's hotkey word is MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT): the key 0x51 in the
// low byte and flags 0x02|0x04 = 0x06 in the high byte, giving 0x0651, which quorvel-cli should
// report as "Alt+Ctrl+Q".
TEST(Win32OwnersIntegration, AStartMenuShortcutsHotkeyIsFoundWithItsTarget) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  const TStartMenuFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::filesystem::path file = folder.Path() / L"Quorvel Editor.lnk";
  const std::filesystem::path target = std::filesystem::u8path(testing::BuildExecutable("quorvel-cli"));
  ASSERT_TRUE(SaveShortcut(file, target, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT)));
  // A shortcut without a hotkey is none of the shell's hotkeys.
  ASSERT_TRUE(SaveShortcut(folder.Path() / L"Plain.lnk", target, 0));
  // COM is only needed to write the shortcuts; quorvel-cli runs afterwards as a separate process.
  CoUninitialize();

  const testing::TProcessResult r =
      testing::RunProcess({testing::CliExecutable(), "owners", "--format", "json"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  const std::string fileText = testing::PathText(file);
  int found = 0;
  for (const nlohmann::json& binding : doc["bindings"]) {
    const std::string name = binding["file"].is_string() ? binding["file"].get<std::string>() : std::string();
    // Only bindings from the test's own folder count, so other shortcuts the user has do not
    // disturb the count; a found count of exactly 1 also shows that Plain.lnk, without a hotkey,
    // was not listed.
    if (name.find("Quorvel test ") == std::string::npos) continue;
    ++found;
    // CompareStringOrdinal with TRUE ignores case, so a path that differs only in letter case
    // still matches.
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

  // The null probe is given a blank value, so no combination counts as held; the shortcut is then
  // reported as free, while its declaration is still named.
  const testing::TProcessResult check = testing::RunProcess(
      {testing::CliExecutable(), "check", "Alt+Ctrl+Q"}, {{"QUORVEL_NULL_PROBE", " "}});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  // rfind with position 0 tests that the output starts with this prefix.
  EXPECT_EQ(check.Out.rfind("Alt+Ctrl+Q: free; declared for ", 0), 0u) << check.Out;
  EXPECT_NE(check.Out.find("(shortcut file, "), std::string::npos) << check.Out;
}

// A stand-in program under another program's file name, in the folder.
std::filesystem::path StandIn(const testing::TTempFolder& folder, const std::string& name) {
  const std::filesystem::path path = folder / name;
  std::filesystem::copy_file(testing::BuildExecutable("win32_stand_in"), path);
  return path;
}

nlohmann::json Owners() {
  const testing::TProcessResult r = testing::RunProcess({testing::CliExecutable(), "owners", "--format", "json"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // On failure the exit code is recorded as a test failure, and an empty object is returned
  // instead of parsing error text as JSON.
  return r.ExitCode == 0 ? nlohmann::json::parse(r.Out) : nlohmann::json::object();
}

// The declarations of one source, "combination = program" each, in order.
std::vector<nlohmann::json> BindingsOf(const nlohmann::json& owners, const std::string& source) {
  // The bindings keep the order quorvel-cli printed them in, since the tests compare them by
  // index.
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& binding : owners["bindings"]) {
    if (binding["source"] == source) found.push_back(binding);
  }
  return found;
}

std::string Lines(const nlohmann::json& bindings) {
  std::string text;
  // One compact JSON object per line, for readable failure messages.
  for (const nlohmann::json& binding : bindings) text += binding.dump() + "\n";
  return text;
}

// check's lines with the null probe holding the given combinations.
std::vector<std::string> Check(const std::vector<std::string>& combinations, const std::string& held) {
  // Every combination is passed as its own argument, and check answers with one line per
  // combination, in the same order.
  std::vector<std::string> argv{testing::CliExecutable(), "check"};
  argv.insert(argv.end(), combinations.begin(), combinations.end());
  // An empty held list becomes a single space, so the null probe holds nothing; check then exits
  // 0, and with any held combination it exits 1.
  const testing::TProcessResult r = testing::RunProcess(argv, {{"QUORVEL_NULL_PROBE", held.empty() ? " " : held}});
  EXPECT_EQ(r.ExitCode, held.empty() ? 0 : 1) << r.Err;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on '\n' and drops a trailing '\r', so console line endings do not matter; for example
  // "a\r\nb\n" gives {"a", "b"}, with no empty last line, because start reaches the end right
  // after the final newline.
  while (start < r.Out.size()) {
    const std::size_t end = r.Out.find('\n', start);
    std::string line = r.Out.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end == std::string::npos ? r.Out.size() : end + 1;
  }
  return lines;
}

// The expected bindings follow the order of the scripts' declarations: version 2's own lines
// first, then the included library's F8, then version 1's lines.
TEST(Win32OwnersIntegration, RunningAutoHotkeyScriptsInBothSyntaxesAreTheirProcessesHotkeys) {
  const testing::TTempFolder folder;
  testing::WriteBytes(folder / "lib.ahk", "F8::MsgBox \"from the library\"\n");
  const std::string v2 = folder.Text("version 2.ahk");
  testing::WriteBytes(folder / "version 2.ahk",
                      "#Requires AutoHotkey v2.0\n"
                      "#F12::Run \"notepad\"\n"
                      "^!s::\n"
                      "{\n"
                      "    Send \"Sincerely\"\n"
                      "}\n"
                      "#HotIf WinActive(\"ahk_class Notepad\")\n"
                      "~^!j::MsgBox \"in Notepad\"\n"
                      "#HotIf\n"
                      "#Include %A_ScriptDir%\\lib.ahk\n");
  // Version 1's script saved as UTF-16 with its byte-order mark, as its editors may.
  const std::string v1 = folder.Text("version1.ahk");
  const std::string v1Text =
      "#IfWinActive ahk_class Notepad\r\n^!k::Send, {Enter}\r\n#IfWinActive\r\n"
      "Hotkey, ^!l, MyLabel\r\nreturn\r\nMyLabel:\r\nMsgBox\r\nreturn\r\n";
  std::string utf16 = "\xFF\xFE";
  // Each ASCII byte followed by a zero byte is its UTF-16 little-endian form, which matches the FF
  // FE byte-order mark written first.
  for (const char c : v1Text) utf16 += std::string{c, '\0'};
  testing::WriteBytes(folder / "version1.ahk", utf16);
  {
    // Each with AutoHotkey's hidden main window, whose title names the script:
    // a 32-bit quorvel-cli reads that where a 64-bit process's command line is
    // out of its reach.
    testing::TBackgroundProcess version2(
        {testing::PathText(StandIn(folder, "AutoHotkey64.exe")), "/ErrorStdOut", v2},
        {{"QV_STAND_IN_WINDOW_CLASS", "AutoHotkey"}, {"QV_STAND_IN_WINDOW_TITLE", v2 + " - AutoHotkey v2.0.18"}});
    testing::TBackgroundProcess version1(
        {testing::PathText(StandIn(folder, "AutoHotkeyU32.exe")), v1},
        {{"QV_STAND_IN_WINDOW_CLASS", "AutoHotkey"}, {"QV_STAND_IN_WINDOW_TITLE", v1 + " - AutoHotkey v1.1.37.02"}});
    ASSERT_TRUE(version2.WaitForLine("ready")) << version2.Output();
    ASSERT_TRUE(version1.WaitForLine("ready")) << version1.Output();

    const std::vector<nlohmann::json> bindings = BindingsOf(Owners(), "AutoHotkey");
    struct TExpected {
      std::string Combination, Holder, Program, File;
      int Line;
      nlohmann::json Condition;
      bool Hook;
    };
    const TExpected expected[] = {
        {"Win+F12", "AutoHotkey64.exe", "Run \"notepad\"", v2, 2, nullptr, false},
        {"Alt+Ctrl+S", "AutoHotkey64.exe", "Send \"Sincerely\"", v2, 3, nullptr, false},
        {"Alt+Ctrl+J", "AutoHotkey64.exe", "MsgBox \"in Notepad\"", v2, 8,
         "only under #HotIf WinActive(\"ahk_class Notepad\")", true},
        {"F8", "AutoHotkey64.exe", "MsgBox \"from the library\"", folder.Text("lib.ahk"), 1, nullptr, false},
        {"Alt+Ctrl+K", "AutoHotkeyU32.exe", "Send, {Enter}", v1, 2, "only under #IfWinActive ahk_class Notepad", false},
        {"Alt+Ctrl+L", "AutoHotkeyU32.exe", "MyLabel", v1, 4, nullptr, false},
    };
    ASSERT_EQ(bindings.size(), std::size(expected)) << Lines(bindings);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      const nlohmann::json& b = bindings[i];
      EXPECT_EQ(b["combination"], expected[i].Combination) << b.dump();
      EXPECT_EQ(b["holder"], expected[i].Holder) << b.dump();
      EXPECT_EQ(b["program"], expected[i].Program) << b.dump();
      EXPECT_EQ(b["file"], expected[i].File) << b.dump();
      EXPECT_EQ(b["line"], expected[i].Line) << b.dump();
      EXPECT_EQ(b["condition"], expected[i].Condition) << b.dump();
      EXPECT_EQ(b["hook"], expected[i].Hook) << b.dump();
      EXPECT_EQ(b["running"], true) << b.dump();
    }

    // Alt+Ctrl+S is the only held combination; the other lines cover a running declarer that did
    // not get the hotkey, the same under a window condition, and a hook declaration the probe
    // cannot judge.
    EXPECT_EQ(
        Check({"Alt+Ctrl+S", "Win+F12", "Alt+Ctrl+K", "Alt+Ctrl+J"}, "Alt+Ctrl+S"),
        (std::vector<std::string>{
            "Alt+Ctrl+S: held by another program; likely Send \"Sincerely\" (AutoHotkey, " + v2 + " line 3)",
            "Win+F12: free; declared for Run \"notepad\" (AutoHotkey, " + v2 +
                " line 2), but AutoHotkey64.exe runs and did not get it",
            "Alt+Ctrl+K: free; declared for Send, {Enter} (AutoHotkey, " + v1 +
                " line 2; only under #IfWinActive ahk_class Notepad), but AutoHotkeyU32.exe runs and did not get it",
            "Alt+Ctrl+J: free; declared for MsgBox \"in Notepad\" (AutoHotkey, " + v2 +
                " line 8; only under #HotIf WinActive(\"ahk_class Notepad\")): AutoHotkey64.exe runs and may take it "
                "through a keyboard hook, which the probe does not see",
        }));

    // who --list gives the same owner for the held combination.
    const testing::TProcessResult who = testing::RunProcess(
        {testing::CliExecutable(), "who", "--list", "--chords", "Alt+Ctrl", "--groups", "alpha", "--format", "json"},
        {{"QUORVEL_NULL_PROBE", "Alt+Ctrl+S"}});
    // With only Alt+Ctrl+S held among Alt+Ctrl and the alpha group, exactly one entry is expected,
    // naming the process whose script declares it.
    ASSERT_EQ(who.ExitCode, 0) << who.Err;
    const nlohmann::json entries = nlohmann::json::parse(who.Out);
    ASSERT_EQ(entries.size(), 1u) << who.Out;
    EXPECT_EQ(entries[0]["combination"], "Alt+Ctrl+S");
    ASSERT_EQ(entries[0]["likely"].size(), 1u) << who.Out;
    EXPECT_EQ(entries[0]["likely"][0]["holder"], "AutoHotkey64.exe");
    EXPECT_EQ(entries[0]["likely"][0]["hook"], false);
  }
  // Once they end, nothing declares those hotkeys.
  EXPECT_TRUE(BindingsOf(Owners(), "AutoHotkey").empty());
}

TEST(Win32OwnersIntegration, ACompiledScriptIsNamedAndARenamedAutoHotkeyReadByItsWindow) {
  const testing::TTempFolder folder;
  const std::string script = folder.Text("tools.ahk");
  testing::WriteBytes(folder / "tools.ahk", "^!F11::MsgBox \"renamed\"\n");
  const std::filesystem::path tool = StandIn(folder, "MyTool.exe");
  // Both have AutoHotkey's main window: a compiled script's is titled with its
  // own path, AutoHotkey's with its script's, then " - AutoHotkey v...".
  testing::TBackgroundProcess compiled({testing::PathText(tool), "/f"}, {{"QV_STAND_IN_WINDOW_CLASS", "AutoHotkey"}});
  testing::TBackgroundProcess renamed(
      {testing::PathText(StandIn(folder, "Tools.exe"))},
      {{"QV_STAND_IN_WINDOW_CLASS", "AutoHotkey"}, {"QV_STAND_IN_WINDOW_TITLE", script + " - AutoHotkey v2.0.18"}});
  ASSERT_TRUE(compiled.WaitForLine("ready")) << compiled.Output();
  ASSERT_TRUE(renamed.WaitForLine("ready")) << renamed.Output();
  const nlohmann::json owners = Owners();
  const std::vector<nlohmann::json> bindings = BindingsOf(owners, "AutoHotkey");
  // Only the renamed program's script gives a binding; the compiled one is reported as a note
  // carrying its pid.
  ASSERT_EQ(bindings.size(), 1u) << Lines(bindings);
  EXPECT_EQ(bindings[0]["combination"], "Alt+Ctrl+F11");
  EXPECT_EQ(bindings[0]["holder"], "Tools.exe");
  EXPECT_EQ(bindings[0]["file"], script);
  EXPECT_EQ(bindings[0]["running"], true);
  const std::string note = "MyTool.exe (pid " + std::to_string(compiled.Pid()) +
                           "): a compiled AutoHotkey script; its hotkeys cannot be read";
  EXPECT_NE(std::find(owners["notes"].begin(), owners["notes"].end(), note), owners["notes"].end()) << owners["notes"];
}

// PowerToys' settings folder of this user, made for the test and removed after.
class TPowerToysFolder {
 public:
  // Creates the folder only if it does not exist yet, and otherwise leaves FPath empty, so a real
  // installation's settings are never written over or removed.
  TPowerToysFolder() {
    wchar_t local[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local))) return;
    const std::filesystem::path path = std::filesystem::path(local) / L"Microsoft" / L"PowerToys";
    // Never another PowerToys' own settings.
    if (std::filesystem::exists(path)) return;
    std::filesystem::create_directories(path);
    FPath = path;
  }
  ~TPowerToysFolder() {
    std::error_code ignored;
    // Removes only what the constructor created, ignoring errors in the destructor.
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  TPowerToysFolder(const TPowerToysFolder&) = delete;
  TPowerToysFolder& operator=(const TPowerToysFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

std::string Fixture(const std::string& name) {
  // Fixture files are read from the owner-fixtures folder beside the test executable.
  return testing::ReadBytes(testing::ExecutableDir() + "owner-fixtures/" + name);
}

// The four fixture files are placed where PowerToys keeps its general, Color Picker and Keyboard
// Manager settings before anything is checked.
TEST(Win32OwnersIntegration, PowerToysShortcutsAreHeldWhereItsRunnerRuns) {
  const TPowerToysFolder powerToys;
  ASSERT_FALSE(powerToys.Path().empty()) << "PowerToys' settings folder exists already, or has no place";
  const std::filesystem::path& root = powerToys.Path();
  std::filesystem::create_directories(root / "ColorPicker");
  std::filesystem::create_directories(root / "Keyboard Manager");
  testing::WriteBytes(root / "settings.json", Fixture("powertoys-settings.json"));
  testing::WriteBytes(root / "ColorPicker" / "settings.json", Fixture("powertoys-colorpicker.json"));
  testing::WriteBytes(root / "Keyboard Manager" / "settings.json", Fixture("powertoys-keyboard-manager-settings.json"));
  testing::WriteBytes(root / "Keyboard Manager" / "default.json", Fixture("powertoys-keyboard-manager.json"));
  const std::string colorPicker = testing::PathText(root / "ColorPicker" / "settings.json");
  const std::string keyboardManager = testing::PathText(root / "Keyboard Manager" / "default.json");

  EXPECT_EQ(Check({"Alt+Win+C"}, ""),
            (std::vector<std::string>{"Alt+Win+C: free; declared for Color Picker: open (PowerToys, " + colorPicker +
                                      "), but PowerToys.exe is not running"}));
  const testing::TTempFolder folder;
  testing::TBackgroundProcess runner({testing::PathText(StandIn(folder, "PowerToys.exe"))});
  ASSERT_TRUE(runner.WaitForLine("ready")) << runner.Output();
  // Once PowerToys.exe runs, the held Alt+Win+C is attributed to Color Picker, while the Keyboard
  // Manager remap is left to a keyboard hook the probe cannot see.
  EXPECT_EQ(Check({"Alt+Win+C", "Alt+Ctrl+K"}, "Alt+Win+C"),
            (std::vector<std::string>{
                "Alt+Win+C: held by another program; likely Color Picker: open (PowerToys, " + colorPicker + ")",
                "Alt+Ctrl+K: free; declared for Keyboard Manager: remapped to Ctrl+C (PowerToys, " + keyboardManager +
                    "): PowerToys.exe runs and may take it through a keyboard hook, which the probe does not see"}));
  const std::vector<nlohmann::json> bindings = BindingsOf(Owners(), "PowerToys");
  // Ctrl+E is looked up by combination rather than by position, as it is an application-specific
  // remap limited to notepad.exe.
  const auto appSpecific = std::find_if(bindings.begin(), bindings.end(),
                                        [](const nlohmann::json& b) { return b["combination"] == "Ctrl+E"; });
  ASSERT_NE(appSpecific, bindings.end()) << Lines(bindings);
  EXPECT_EQ((*appSpecific)["condition"], "only in notepad.exe");
  EXPECT_EQ((*appSpecific)["hook"], true);
  EXPECT_EQ((*appSpecific)["running"], true);
}

// A registry value of the current user set for the test and put back after.
class TRegistryValue {
 public:
  // The first RegGetValueW call passes no buffer and only learns the type and size, and the second
  // reads the old bytes; both happen before the new value is written, so the destructor can
  // restore it.
  TRegistryValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size)
      : FKey(key), FName(name) {
    FHadValue = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &FType, nullptr, &FSize) == ERROR_SUCCESS;
    if (FHadValue) {
      FOld.resize(FSize);
      RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &FType, FOld.data(), &FSize);
    }
    FSet = RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, size) == ERROR_SUCCESS;
  }
  ~TRegistryValue() {
    if (FHadValue) {
      // Restores the old bytes with their old type, or deletes the value if there was none before,
      // so the user's setting ends as it was.
      RegSetKeyValueW(HKEY_CURRENT_USER, FKey.c_str(), FName.c_str(), FType, FOld.data(), FSize);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, FKey.c_str(), FName.c_str());
    }
  }
  TRegistryValue(const TRegistryValue&) = delete;
  TRegistryValue& operator=(const TRegistryValue&) = delete;

  // Reports whether the new value was written, so a test can stop before relying on it.
  bool Set() const { return FSet; }

 private:
  std::wstring FKey;
  std::wstring FName;
  bool FHadValue = false;
  bool FSet = false;
  DWORD FType = 0;
  DWORD FSize = 0;
  std::vector<BYTE> FOld;
};

TEST(Win32OwnersIntegration, WindowsOwnShortcutsFollowTheUsersSettings) {
  // Each shell binding becomes "combination = program", with " @ file" added when the binding
  // names a file, so bindings compare as plain strings.
  const auto shell = [] {
    std::vector<std::string> found;
    for (const nlohmann::json& b : BindingsOf(Owners(), "Windows shell")) {
      found.push_back(b["combination"].get<std::string>() + " = " + b["program"].get<std::string>() +
                      (b["file"].is_string() ? " @ " + b["file"].get<std::string>() : ""));
    }
    return found;
  };
  const auto has = [](const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  // The plain list is read before any registry change, as the baseline.
  const std::vector<std::string> plain = shell();
  EXPECT_TRUE(has(plain, "Win+E = Open File Explorer")) << plain.size();
  EXPECT_TRUE(has(plain, "Win+R = Open the Run dialog box"));

  // sizeof on the wide literal counts its terminating null, so the REG_SZ data is 4 bytes: L'E'
  // and L'\0'.
  const wchar_t disabled[] = L"E";
  const DWORD snipping = 1;
  const TRegistryValue explorer(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", L"DisabledHotkeys",
                                REG_SZ, disabled, sizeof disabled);
  const TRegistryValue printScreen(L"Control Panel\\Keyboard", L"PrintScreenKeyForSnippingEnabled", REG_DWORD,
                                   &snipping, sizeof snipping);
  ASSERT_TRUE(explorer.Set() && printScreen.Set());
  const std::vector<std::string> set = shell();
  EXPECT_FALSE(has(set, "Win+E = Open File Explorer"));
  EXPECT_TRUE(has(set, "Win+R = Open the Run dialog box"));
  // Disabling Win+E removes one entry and enabling Print Screen snipping adds one, so the count
  // stays the same: n plain entries become n - 1 + 1.
  EXPECT_EQ(set.size(), plain.size()) << "Win+E off, Print Screen on";
  // The Print Screen entry is matched by its program and registry source only, not by the
  // combination's name.
  const auto printScreenLine = std::find_if(set.begin(), set.end(), [](const std::string& entry) {
    return entry.find(
               " = Open screen snipping @ HKEY_CURRENT_USER\\Control Panel\\Keyboard "
               "PrintScreenKeyForSnippingEnabled") != std::string::npos;
  });
  EXPECT_NE(printScreenLine, set.end());
}

}  // namespace
}  // namespace qv

#include "support/gfSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/TempFolder.h"
#include "fakes/FakePlatform.h"
#include "platform/TargetOS.h"
#include "support/gfPaths.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Win32System.h"
#include "platform/win32/WideString.h"
#else
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/posix/XdgFolders.h"
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

// A fake system installed for each test and taken away afterwards.
class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = platform::SetSystem(&FFake); }
  void TearDown() override { platform::SetSystem(FPrevious); }

  fakes::TFakeSystem FFake;
  platform::ISystem* FPrevious = nullptr;
};

TEST_F(SystemTest, EveryKindAsksForItsOwnShellFolderNumber) {
  struct TRow {
    TSystemFolder Kind;
    int Csidl;
  };
  const std::vector<TRow> table = {
      {TSystemFolder::Desktop, 0},
      {TSystemFolder::Internet, 1},
      {TSystemFolder::Programs, 2},
      {TSystemFolder::Controls, 3},
      {TSystemFolder::Printers, 4},
      {TSystemFolder::Personal, 5},
      {TSystemFolder::Favorites, 6},
      {TSystemFolder::Startup, 7},
      {TSystemFolder::Recent, 8},
      {TSystemFolder::SendTo, 9},
      {TSystemFolder::BitBucket, 10},
      {TSystemFolder::StartMenu, 11},
      {TSystemFolder::DesktopDirectory, 16},
      {TSystemFolder::Drives, 17},
      {TSystemFolder::Network, 18},
      {TSystemFolder::NetHood, 19},
      {TSystemFolder::Fonts, 20},
      {TSystemFolder::Templates, 21},
      {TSystemFolder::CommonStartMenu, 22},
      {TSystemFolder::CommonPrograms, 23},
      {TSystemFolder::CommonStartup, 24},
      {TSystemFolder::CommonDesktopDirectory, 25},
      {TSystemFolder::AppData, 26},
      {TSystemFolder::PrintHood, 27},
      {TSystemFolder::AltStartup, 29},
      {TSystemFolder::CommonAltStartup, 30},
      {TSystemFolder::CommonFavorites, 31},
      {TSystemFolder::InternetCache, 32},
      {TSystemFolder::Cookies, 33},
      {TSystemFolder::History, 34},
      {TSystemFolder::LocalAppData, 28},
      {TSystemFolder::CommonAppData, 35},
      {TSystemFolder::WinDir, 36},
      {TSystemFolder::SystemDir, 37},
      {TSystemFolder::ProgramFiles, 38},
      {TSystemFolder::MyPictures, 39},
      {TSystemFolder::User, 40},
      {TSystemFolder::CommonFiles, 43},
      {TSystemFolder::CommonTemplates, 45},
      {TSystemFolder::CommonDocuments, 46},
      {TSystemFolder::AdminTools, 47},
  };
  ASSERT_EQ(table.size(), SystemFolderCount);
  FFake.FolderPath = TargetIsWindows ? "C:\\folder" : "/folder";
  for (std::size_t row = 0; row < table.size(); ++row) {
    const TRow& r = table[row];
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(static_cast<std::size_t>(r.Kind), row);
    EXPECT_EQ(SystemFolderCsidl[row], r.Csidl);
    FFake.AskedCsidls.clear();
    EXPECT_EQ(GetSystemFolder(r.Kind), FFake.FolderPath + PathDelim);
    EXPECT_EQ(FFake.AskedCsidls, std::vector<int>{r.Csidl});
  }
}

TEST_F(SystemTest, SpecialFolderPathIsNormalisedAndEmptyStaysEmpty) {
  struct TCase {
    std::string Reported, Expected;
  };
  const std::vector<TCase> cases = {
      {"", ""},
#ifdef _WIN32
      {"C:\\Users\\me\\Documents", "C:\\Users\\me\\Documents\\"},
      {"C:\\", "C:\\"},
#else
      {"/home/me/Documents", "/home/me/Documents/"},
      {"/", "/"},
#endif
  };
  for (const TCase& c : cases) {
    FFake.FolderPath = c.Reported;
    EXPECT_EQ(GetSpecialFolderPath(5), c.Expected) << "reported: " << c.Reported;
  }
}

TEST_F(SystemTest, ReadRegistryStringAsksThePlatform) {
  FFake.RegistryValue = "C:\\Dict";
  EXPECT_EQ(ReadRegistryString(platform::rkLocalMachine, "Software\\X\\Spell", "DictionaryPath"), "C:\\Dict");
  EXPECT_EQ(FFake.AskedRegistry, std::to_string(platform::rkLocalMachine) + "|Software\\X\\Spell|DictionaryPath");
}

TEST_F(SystemTest, ShellOpenHandsTheRequestOnAsGiven) {
  FFake.ShellAccepts = true;
  EXPECT_TRUE(ShellOpen("https://example.org/quorvel", "", "", 1, "Open"));
  ASSERT_EQ(FFake.ShellRequests.size(), 1u);
  const platform::TShellOpenRequest& r = FFake.ShellRequests[0];
  EXPECT_EQ(r.Verb, "Open");
  EXPECT_EQ(r.FileName, "https://example.org/quorvel");
  EXPECT_EQ(r.Params, "");
  EXPECT_EQ(r.Directory, "");
  EXPECT_EQ(r.ShowCmd, 1);
  EXPECT_EQ(FFake.OpenWithCalls, 0);
}

// Once the chooser for .htm has been started the answer is true, whether or
// not the system has one to show.
TEST_F(SystemTest, ShellOpenFallsBackToOpenWithForHtmOnly) {
  struct TCase {
    std::string FileName;
    bool ShellAccepts, Expected;
    int OpenWithCalls;
  };
  const std::vector<TCase> cases = {
      {"C:\\docs\\page.htm", false, true, 1},
      {"http://example.org/PAGE.HTM", false, true, 1},
      {"page.Htm", false, true, 1},
      {"page.htm", true, true, 0},  // the shell took it
      {"page.html", false, false, 0},
      {"page.htm.txt", false, false, 0},
      {"C:\\dir.htm\\file", false, false, 0},
      {"dir.htm:stream", false, false, 0},
      {"dir.htm/file", false, false, 0},
      {"page", false, false, 0},
      {"", false, false, 0},
  };
  for (const TCase& c : cases) {
    FFake.ShellAccepts = c.ShellAccepts;
    FFake.OpenWithCalls = 0;
    EXPECT_EQ(ShellOpen(c.FileName, "", "", 1, "Open"), c.Expected) << "file: " << c.FileName;
    EXPECT_EQ(FFake.OpenWithCalls, c.OpenWithCalls) << "file: " << c.FileName;
  }
}

TEST(SystemNativeTest, ExecutablePathNamesTheRunningTest) {
  const std::string path = platform::NativeSystem().ExecutablePath();
  const std::string name = TargetIsWindows ? "support_tests.exe" : "support_tests";
  ASSERT_GT(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size() - 1), PathDelim + name);
  if constexpr (TargetIsWindows) {
    EXPECT_FALSE(ExtractFileDrive(path).empty()) << path;
  } else {
    EXPECT_EQ(path.front(), '/');
  }
}

#ifdef _WIN32

TEST(SystemNativeTest, UserFoldersAreFoundAndNormalised) {
  for (TSystemFolder kind : {TSystemFolder::Personal, TSystemFolder::AppData}) {
    const std::string folder = GetSystemFolder(kind);
    ASSERT_FALSE(folder.empty()) << static_cast<int>(kind);
    EXPECT_EQ(folder.back(), '\\') << folder;
    EXPECT_NE(folder.substr(folder.size() - 2), "\\\\") << folder;
    EXPECT_TRUE(FolderExists(folder)) << folder;
  }
  EXPECT_EQ(GetSystemFolder(TSystemFolder::Drives), "");  // virtual, no path
}

class SystemRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FKeyPath = "Software\\QuorvelTests\\Registry" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, platform::win32::Widen(FKeyPath).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &FKey, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    if (FKey) RegCloseKey(FKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, platform::win32::Widen(FKeyPath).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, platform::win32::Widen(FKeyPath).c_str());
  }

  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExW(FKey, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  void SetText(const wchar_t* name, DWORD type, const std::string& text) {
    const std::wstring wide = platform::win32::Widen(text);
    SetRaw(name, type, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }
  std::string Read(const std::string& valueName) {
    return ReadRegistryString(platform::rkCurrentUser, FKeyPath, valueName);
  }

  std::string FKeyPath;
  HKEY FKey = nullptr;
};

TEST_F(SystemRegistryTest, ReadsStringValuesOnly) {
  SetText(L"Text", REG_SZ,
          "C:\\Gr\xC3\xBC\xC3\x9F"
          "e\\Dict");
  SetText(L"Expand", REG_EXPAND_SZ, "%SystemRoot%\\dict");
  SetText(L"", REG_SZ, "default");
  const DWORD number = 42;
  SetRaw(L"Number", REG_DWORD, &number, sizeof(number));
  SetRaw(L"Empty", REG_SZ, nullptr, 0);

  EXPECT_EQ(Read("Text"),
            "C:\\Gr\xC3\xBC\xC3\x9F"
            "e\\Dict");
  EXPECT_EQ(Read("Expand"), "%SystemRoot%\\dict");  // not expanded
  EXPECT_EQ(Read(""), "default");
  EXPECT_EQ(Read("Number"), "");
  EXPECT_EQ(Read("Empty"), "");
  EXPECT_EQ(Read("Missing"), "");
  EXPECT_EQ(ReadRegistryString(platform::rkCurrentUser, FKeyPath + "\\NoSuchKey", "Text"), "");
}

TEST_F(SystemRegistryTest, ToleratesMissingTerminatorsAndOddSizes) {
  const wchar_t noTerminator[] = {L'a', L'b', L'c'};
  SetRaw(L"NoTerminator", REG_SZ, noTerminator, sizeof(noTerminator));
  SetRaw(L"OddSize", REG_SZ, noTerminator, sizeof(noTerminator) - 1);  // half a character at the end
  const wchar_t innerZero[] = {L'x', L'\0', L'y', L'\0'};
  SetRaw(L"InnerZero", REG_SZ, innerZero, sizeof(innerZero));

  EXPECT_EQ(Read("NoTerminator"), "abc");
  EXPECT_EQ(Read("OddSize"), "ab");
  EXPECT_EQ(Read("InnerZero"), "x");
}

TEST(SystemOpenWithTest, CommandLineNamesBothProgramsByFullPath) {
  for (const std::string dir : {"C:\\Windows\\system32", "C:\\Windows\\system32\\"}) {
    const platform::win32::TOpenWithCommand command = platform::win32::HtmlOpenWithCommand(dir);
    EXPECT_EQ(command.Application, "C:\\Windows\\system32\\rundll32.exe") << dir;
    EXPECT_EQ(command.CommandLine,
              "\"C:\\Windows\\system32\\rundll32.exe\" C:\\Windows\\system32\\shell32.dll,OpenAs_RunDLL *.htm")
        << dir;
  }
}

TEST(SystemOpenWithTest, RunDll32IsFoundInTheSystemFolder) {
  wchar_t dir[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(dir, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<UINT>(MAX_PATH));
  const platform::win32::TOpenWithCommand command = platform::win32::HtmlOpenWithCommand(platform::win32::Narrow(dir));
  const DWORD attributes = GetFileAttributesW(platform::win32::Widen(command.Application).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << command.Application;
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

#else  // POSIX

using platform::posix::TXdgEnvironment;
using platform::posix::XdgSpecialFolder;

TEST(XdgFoldersTest, ShellFolderNumbersMapToFreedesktopFolders) {
  const TXdgEnvironment plain{"/home/u", "", "", ""};
  const TXdgEnvironment custom{"/home/u", "/cfg", "/data", "/opt/xdg:/etc/xdg"};
  const TXdgEnvironment relative{"/home/u", "cfg", "data", "rel:/second"};  // relative values do not count
  const TXdgEnvironment homeless{"", "", "", ""};
  const std::string dirs =
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
      "XDG_PICTURES_DIR=\"/srv/pictures\"\n"
      "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n";
  struct TCase {
    TXdgEnvironment Env;
    std::string UserDirs;
    int Csidl;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {plain, "", 26, "/home/u/.config"},
      {custom, "", 26, "/cfg"},
      {relative, "", 26, "/home/u/.config"},
      {plain, "", 28, "/home/u/.local/share"},
      {custom, "", 28, "/data"},
      {relative, "", 28, "/home/u/.local/share"},
      {plain, "", 35, "/etc/xdg"},
      {custom, "", 35, "/opt/xdg"},
      {relative, "", 35, "/second"},
      {plain, "", 7, "/home/u/.config/autostart"},
      {custom, "", 7, "/cfg/autostart"},
      {plain, "", 24, "/etc/xdg/autostart"},
      {custom, "", 24, "/opt/xdg/autostart"},
      {plain, "", 5, "/home/u/Documents"},
      {plain, dirs, 5, "/home/u/Dokumente"},
      {plain, "", 0, "/home/u/Desktop"},
      {plain, dirs, 0, "/home/u/Schreibtisch"},
      {plain, dirs, 16, "/home/u/Schreibtisch"},
      {plain, "", 39, "/home/u/Pictures"},
      {plain, dirs, 39, "/srv/pictures"},
      {plain, dirs, 21, "/home/u/Vorlagen"},
      {plain, "", 40, "/home/u"},
      {plain, "", 38, "/usr/local"},
      {plain, "", 46, ""},
      {plain, "", 17, ""},
      {plain, "", 4, ""},
      {plain, "", 36, ""},
      {plain, "", 47, ""},
      {homeless, "", 26, ""},
      {homeless, dirs, 5, ""},
      {homeless, "", 40, ""},
      {homeless, "", 35, "/etc/xdg"},
      {TXdgEnvironment{"/", "", "", ""}, "", 26, "/.config"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(XdgSpecialFolder(c.Csidl, c.Env, c.UserDirs), c.Expected)
        << "csidl " << c.Csidl << " home '" << c.Env.Home << "' config home '" << c.Env.ConfigHome << "'";
  }
}

TEST(XdgFoldersTest, UserDirsFileFollowsItsFormat) {
  struct TCase {
    std::string Contents, Expected;
  };
  const std::vector<TCase> cases = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/home/u/Docs"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"  # note", "/home/u/Docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
      {"XDG_DOCUMENTS_DIR=\"/abs/docs\"", "/abs/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", "/home/u/My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=\"Docs\"", ""},         // relative: not part of the format
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", ""},  // only $HOME itself expands
      {"XDG_DOCUMENTS_DIR=\"$USER/x\"", ""},
      {"XDG_DOCUMENTS_DIR=$HOME/Docs", ""},  // unquoted
      {"#XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", ""},
      {"XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "/home/u/B"},  // last wins
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\r\nXDG_DOCUMENTS_DIR=\"bad\"\n", "/home/u/A"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(platform::posix::XdgUserDir(c.Contents, "DOCUMENTS", "/home/u"), c.Expected)
        << "contents: " << c.Contents;
  }
}

// Sets an environment variable (or removes it) and puts the old value back.
class TEnvOverride {
 public:
  TEnvOverride(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~TEnvOverride() {
    if (FOld) {
      setenv(FName, FOld->c_str(), 1);
    } else {
      unsetenv(FName);
    }
  }
  TEnvOverride(const TEnvOverride&) = delete;
  TEnvOverride& operator=(const TEnvOverride&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

class SystemPosixTest : public ::testing::Test {
 protected:
  testing::TTempFolder FTemp;
  const fs::path FRoot = FTemp.Path();
};

TEST_F(SystemPosixTest, FoldersComeFromTheEnvironment) {
  const std::string home = (FRoot / "home").string();
  const std::string config = (FRoot / "cfg").string();
  fs::create_directories(config);
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  TEnvOverride h("HOME", home);
  TEnvOverride c("XDG_CONFIG_HOME", config);
  TEnvOverride d("XDG_DATA_HOME", std::nullopt);
  TEnvOverride s("XDG_CONFIG_DIRS", "/opt/xdg:/etc/xdg");

  EXPECT_EQ(GetSystemFolder(TSystemFolder::Personal), home + "/Docs/");
  EXPECT_EQ(GetSystemFolder(TSystemFolder::AppData), config + "/");
  EXPECT_EQ(GetSystemFolder(TSystemFolder::Startup), config + "/autostart/");
  EXPECT_EQ(GetSystemFolder(TSystemFolder::LocalAppData), home + "/.local/share/");
  EXPECT_EQ(GetSystemFolder(TSystemFolder::CommonAppData), "/opt/xdg/");
  EXPECT_EQ(GetSystemFolder(TSystemFolder::ProgramFiles), "/usr/local/");
  EXPECT_EQ(GetSystemFolder(TSystemFolder::Drives), "");
  EXPECT_EQ(ReadRegistryString(platform::rkLocalMachine, "Software", "x"), "");
}

TEST_F(SystemPosixTest, HomeFallsBackToTheAccount) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  TEnvOverride h("HOME", std::nullopt);
  EXPECT_EQ(GetSystemFolder(TSystemFolder::User), NormalizeFolderPath(account->pw_dir));
}

// xdg-open replaced by a script that records what it was given.
class SystemXdgOpenTest : public SystemPosixTest {
 protected:
  void SetUp() override {
    SystemPosixTest::SetUp();
    fs::create_directories(FRoot / "bin");
    FRecord = FRoot / "record";
    const fs::path script = FRoot / "bin" / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > '" << FRecord.string() << ".tmp'\n"
                          << "mv '" << FRecord.string() << ".tmp' '" << FRecord.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // What the script recorded, once it has finished; empty after a timeout.
  std::string WaitForRecord() {
    for (int i = 0; i < 200 && !fs::exists(FRecord); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream file(FRecord);
    std::stringstream contents;
    contents << file.rdbuf();
    fs::remove(FRecord);
    return contents.str();
  }

  // True once no child is left unreaped. WNOWAIT only looks, so it cannot
  // steal the child from the reaper under test.
  static bool AllChildrenReaped() {
    for (int i = 0; i < 200; ++i) {
      siginfo_t info{};
      if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  fs::path FRecord;
};

TEST_F(SystemXdgOpenTest, TargetReachesXdgOpenAsOneArgumentAndTheChildIsReaped) {
  TEnvOverride path("PATH", (FRoot / "bin").string() + ":/usr/bin:/bin");
  const std::string dir = FRoot.string();
  struct TCase {
    std::string FileName, Received;
  };
  const std::vector<TCase> cases = {
      {"a b;$(touch pwned) 'q\".htm", "a b;$(touch pwned) 'q\".htm"},
      {"https://example.org/?a=1&b=2", "https://example.org/?a=1&b=2"},
      {"--help", "./--help"},  // never read as an option
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(platform::NativeSystem().ShellOpen({"Open", c.FileName, "", dir, 1})) << c.FileName;
    EXPECT_EQ(WaitForRecord(), "1\n" + c.Received + "\n" + dir + "\n");
  }
  EXPECT_FALSE(fs::exists(FRoot / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_TRUE(AllChildrenReaped());
}

// Without xdg-open the shell fails; .htm still counts as done once its
// fallback has had its turn, as on Windows, though there is no chooser here.
TEST_F(SystemXdgOpenTest, MissingXdgOpenIsAFailureExceptForHtm) {
  fs::create_directories(FRoot / "empty");
  TEnvOverride path("PATH", (FRoot / "empty").string());
  EXPECT_FALSE(platform::NativeSystem().ShellOpen({"Open", "page.htm", "", "", 1}));
  EXPECT_TRUE(ShellOpen("page.htm", "", "", 1, "Open"));
  EXPECT_FALSE(ShellOpen("page.html", "", "", 1, "Open"));
  EXPECT_FALSE(ShellOpen("https://example.org/", "", "", 1, "Open"));
}

#endif

}  // namespace
}  // namespace qv

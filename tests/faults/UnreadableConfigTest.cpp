// Start-up with a configuration that cannot be read: its folder is a file, it
// is a folder, it may not be read, or it is far too large. The window and the
// command line go on with the defaults and say what they could not read, and
// nothing is written over it, not even when the window closes and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/Process.h"
#include "common/TempFolder.h"
#include "fakes/FakeInput.h"
#include "fakes/FakeMainView.h"
#include "fakes/FakePlatform.h"
#include "faults/PortableSettings.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "support/IniFiles.h"
#include "ui/dmMaster.h"
#include "ui/frmQVmain.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/Unprivileged.h"
#endif

namespace qv::testing {
namespace {

namespace fs = std::filesystem;

enum class TFault { FolderIsAFile, FileIsAFolder, NoReadPermission, FiftyMegabytes, NamedPipe, Socket, Device };

struct TCase {
  const char* Name;
  TFault Fault;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

// Everything at a path, folders followed: each entry's relative name with its
// bytes, or "/" for a folder.
std::map<std::string, std::string> Snapshot(const fs::path& path) {
  std::map<std::string, std::string> entries;
  if (fs::is_symlink(path)) {
    entries[""] = "-> " + PathText(fs::read_symlink(path));
    return entries;
  }
  if (!fs::is_directory(path)) {
    // A pipe or a socket is there or not; reading it could wait for ever.
    const fs::file_type type = fs::status(path).type();
    entries[""] = type == fs::file_type::not_found ? "(missing)"
                  : type == fs::file_type::regular ? ReadBytes(path)
                                                   : "(special " + std::to_string(static_cast<int>(type)) + ")";
    return entries;
  }
  entries[""] = "/";
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    entries[PathText(fs::relative(entry.path(), path))] = entry.is_directory() ? "/" : ReadBytes(entry.path());
  }
  return entries;
}

#ifndef _WIN32
// Body run as an unprivileged user, as RunUnprivileged does; its text comes
// back through a pipe. It must stay shorter than the pipe's buffer.
std::string UnprivilegedText(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe\n";
  const int status = RunUnprivileged([&] {
    const std::string text = body();
    const bool written = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return written ? 0 : 1;
  });
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t count; (count = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  close(fds[0]);
  if (status != 0) text += "the unprivileged run ended with " + std::to_string(status) + "\n";
  return text;
}
#endif

class UnreadableConfig : public ::testing::TestWithParam<TCase> {
 protected:
  UnreadableConfig() {
    fs::create_directories(Temp / "app");
    fs::create_directories(Temp / "Documents");
    System.FolderPath = Temp.Text("Documents");
    Exe = PathText(Temp / "app" / (TargetIsWindows ? "Quorvel.exe" : "quorvel"));
    Cli = PathText(Temp / "app" / (TargetIsWindows ? "quorvel-cli.exe" : "quorvel-cli"));
    fs::copy_file(BuildExecutable("quorvel-cli"), Cli);
  }
  ~UnreadableConfig() override { ui::FreeMasterDataModule(); }

  fs::path ConfigFolder() const { return Temp / "app" / "config"; }
  fs::path ConfigFile() const {
    return ConfigFolder() / (TargetIsWindows ? "Quorvel-config.ini" : "quorvel-config.ini");
  }

  // What went wrong when the window started and closed, and when the command
  // line's info and test read the configuration; empty when nothing did.
  std::string Misbehaviour(const std::string& problem) {
    std::string wrong;
    const auto expect = [&wrong](bool ok, const std::string& what) {
      if (!ok) wrong += what + "\n";
    };
    {
      const auto settings = StartPortable(Exe, true);
      fakes::TFakeMainView view;
      ui::TFormMain form(view);
      form.FormCreate();
      expect(AppConfig->LoadProblem() == problem, "window: the load problem is \"" + AppConfig->LoadProblem() + "\"");
      expect(form.ModChords() == DefaultModChords && form.KeyGroups() == DefaultKeyGroups &&
                 form.ShowActiveFilter() == afShowAll && !form.ShowGridlines(),
             "window: the choices shown are not the defaults");
      expect(view.Errors.empty(), "window: an error was shown");
      // Choices that closing would save.
      form.SetModChords({mcAlt});
      form.SetKeyGroups({kgNav});
      form.SetShowGridlines(true);
      expect(form.FormCloseQuery(), "window: closing was refused");
      form.FormDestroy();
    }
    const std::string note =
        "quorvel-cli: note: could not read the configuration: " + problem + "; what was not read keeps its default\n";
    for (const std::string& command : {std::string("info"), std::string("test")}) {
      // Ten seconds is many times what a run takes: a run still going then waits for something that never comes.
      const TProcessResult r = RunProcess(
          {Cli, command, "/portable"},
          {{"QUORVEL_NULL_PROBE", " "}, {"HOME", Temp.Text("home")}, {"XDG_CONFIG_HOME", Temp.Text("home")}}, 10000);
      std::string err = r.Err;
      err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
      expect(r.ExitCode == 0, command + ": exit status " + std::to_string(r.ExitCode));
      expect(err == note, command + ": the error output is \"" + err + "\"");
      if (command == "test") {
        // A header and every default chord over every default key group.
        const auto lines = std::count(r.Out.begin(), r.Out.end(), '\n');
        expect(lines == 1 + 6 * (26 + 10 + 12), "test: " + std::to_string(lines) + " lines instead of the defaults'");
      }
    }
    return wrong;
  }

  TTempFolder Temp;
  fakes::TFakeSystem System;
  fakes::TSystemGuard SystemGuard{&System};
  fakes::TFakeKeyboardLayout Layout{fakes::UsPunctuationNames()};
  std::string Exe;
  std::string Cli;
};

TEST_P(UnreadableConfig, StartUpGoesOnWithTheDefaultsSaysWhyAndOverwritesNothing) {
  const std::string file = PathText(ConfigFile());
  std::string reason;
  fs::path target = ConfigFile();  // what must stay as it is
  switch (GetParam().Fault) {
    case TFault::FolderIsAFile:
      WriteBytes(ConfigFolder(), "not a folder\n");
      target = ConfigFolder();
      reason = PathText(ConfigFolder()) + " is a file, not a folder";
      break;
    case TFault::FileIsAFolder:
      fs::create_directories(ConfigFile());
      WriteBytes(ConfigFile() / "inside.ini", "[configuration]\nKeyGroups=kgFunc\n");
      reason = "it is a folder";
      break;
    case TFault::NoReadPermission:
      fs::create_directories(ConfigFolder());
      WriteBytes(ConfigFile(), "[configuration]\nKeyGroups=kgFunc\n");
#ifdef _WIN32
      reason = platform::SystemErrorMessage(ERROR_SHARING_VIOLATION);
#else
      reason = platform::SystemErrorMessage(EACCES);
#endif
      break;
    case TFault::FiftyMegabytes: {
      fs::create_directories(ConfigFolder());
      // Real settings in front: read in full, they would be loaded.
      std::string text = "[configuration]\r\nKeyGroups=kgFunc\r\nModChords=mcAlt\r\n";
      const std::string comment = ";" + std::string(97, 'x') + "\r\n";
      while (text.size() < 50 * 1024 * 1024) text += comment;
      WriteBytes(ConfigFile(), text);
      reason = "it is larger than 4 MB, too large for a settings file";
      break;
    }
    case TFault::NamedPipe:
    case TFault::Socket:
    case TFault::Device:
#ifndef _WIN32
      fs::create_directories(ConfigFolder());
      if (GetParam().Fault == TFault::NamedPipe) {
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
      } else if (GetParam().Fault == TFault::Socket) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(file.size(), sizeof address.sun_path);
        file.copy(address.sun_path, file.size());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(fd);
      } else {
        fs::create_symlink("/dev/zero", ConfigFile());
      }
      reason = "it is not a regular file (a pipe, socket or device)";
#endif
      break;
  }
  const auto before = Snapshot(target);
  const std::string problem = "Unable to read " + file + ": " + reason;

  std::string wrong;
  if (GetParam().Fault != TFault::NoReadPermission) {
    wrong = Misbehaviour(problem);
  } else {
#ifdef _WIN32
    // Held open by another program that lets nobody else read it.
    const HANDLE held = CreateFileW(ConfigFile().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    wrong = Misbehaviour(problem);
    CloseHandle(held);
#else
    // Writable, so that a writer in place would get through, but not readable;
    // its folder lets anybody replace it.
    fs::permissions(ConfigFile(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    fs::permissions(ConfigFolder(), fs::perms::all);
    wrong = UnprivilegedText([&] { return Misbehaviour(problem); });
    fs::permissions(ConfigFile(), fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
  EXPECT_EQ(wrong, "");
  EXPECT_TRUE(Snapshot(target) == before) << "the configuration was changed";
}

std::vector<TCase> Faults() {
  std::vector<TCase> cases = {{"FolderIsAFile", TFault::FolderIsAFile},
                              {"FileIsAFolder", TFault::FileIsAFolder},
                              {"NoReadPermission", TFault::NoReadPermission},
                              {"FiftyMegabytes", TFault::FiftyMegabytes}};
#ifndef _WIN32
  cases.insert(cases.end(), {{"NamedPipe", TFault::NamedPipe}, {"Socket", TFault::Socket}, {"Device", TFault::Device}});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableConfig, ::testing::ValuesIn(Faults()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qv::testing

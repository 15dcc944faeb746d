// Saving the configuration under faults: a saving process killed at random
// moments, and two processes saving at once. Whoever reads the file, at any
// moment, finds the old or the new file, whole and loadable.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "common/Process.h"
#include "common/TempFolder.h"
#include "faults/PortableSettings.h"
#include "platform/FileSystem.h"
#include "platform/TargetOS.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qv::testing {
namespace {

namespace fs = std::filesystem;

// A folder in memory where the system has one: a save there takes
// microseconds instead of the disk's time to sync, so the kills fall on every
// step of a save, not mostly on the wait for the disk.
std::filesystem::path FastTempBase() {
  std::error_code error;
  if (!TargetIsWindows && std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

class ConfigSaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Temp / "app" / "config");
    Exe = PathText(Temp / "app" / (TargetIsWindows ? "Quorvel.exe" : "quorvel"));
    // A section of the user's own, which every save must keep.
    WriteBytes(ConfigFile(), "[mine]\r\nnote=kept\r\n");
    Old = SaveInProcess('a');
    New = SaveInProcess('b');
    ASSERT_NE(Old, New);
    ASSERT_NE(Old.find("note=kept"), std::string::npos) << Old;
    ASSERT_EQ(SaveInProcess('a'), Old) << "the same choices save as the same file";
  }

  fs::path ConfigFile() const {
    return Temp / "app" / "config" / (TargetIsWindows ? "Quorvel-config.ini" : "quorvel-config.ini");
  }

  std::string SaveInProcess(char choices) {
    const auto settings = StartPortable(Exe);
    ApplyChoices(*Options, choices);
    AppConfig->SaveConfig();
    return ReadBytes(ConfigFile());
  }

  // Reads the file as the program does (a reader that lets others replace it).
  // Empty when it is one of the two saved files, else what is wrong.
  std::string Misread() const {
    std::string bytes;
    if (const std::uint32_t error = platform::FileSystem().ReadFile(PathText(ConfigFile()), bytes); error != 0) {
      return "the file could not be read (error " + std::to_string(error) + ")";
    }
    if (bytes == Old || bytes == New) return {};
    return "the file is neither of the saved ones (" + std::to_string(bytes.size()) + " bytes):\n" + bytes;
  }

  // The file is one of the two saved ones and loads, without a problem, into
  // the choices it was saved from.
  void ExpectWholeAndLoadable(const std::string& when) {
    const std::string misread = Misread();
    ASSERT_EQ(misread, "") << when;
    const char choices = ReadBytes(ConfigFile()) == Old ? 'a' : 'b';
    TQVOptions expected;
    ApplyChoices(expected, choices);
    const auto settings = StartPortable(Exe);
    AppConfig->TryLoadConfig();
    EXPECT_EQ(AppConfig->LoadProblem(), "") << when;
    EXPECT_EQ(Options->ModChords(), expected.ModChords()) << when;
    EXPECT_EQ(Options->KeyGroups(), expected.KeyGroups()) << when;
    EXPECT_EQ(Options->ShowActiveFilter(), expected.ShowActiveFilter()) << when;
    EXPECT_EQ(Options->ShowGridlines(), expected.ShowGridlines()) << when;
  }

  TTempFolder Temp{FastTempBase()};
  std::string Exe;
  std::string Old;  // the file as choices "a" save it
  std::string New;  // as choices "b" save it
};

#ifndef _WIN32
// The saving process: saves "b", "a", "b", ... through the program's own
// code, without end; writes a byte to started once the first save is done.
[[noreturn]] void SaveForever(const std::string& exe, int started) {
  const auto settings = StartPortable(exe);
  for (long i = 0;; ++i) {
    ApplyChoices(*Options, i % 2 == 0 ? 'b' : 'a');
    try {
      AppConfig->SaveConfig();
    } catch (...) {
      _exit(1);
    }
    if (i == 0 && (write(started, "s", 1) != 1 || close(started) != 0)) _exit(1);
  }
}

TEST_F(ConfigSaveFaults, KilledAtRandomMomentsTheFileIsAlwaysTheOldOrTheNew) {
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  long readsWhileSaving = 0;
  for (int round = 1; round <= 300; ++round) {
    const std::string when = "kill " + std::to_string(round);
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      close(started[0]);
      SaveForever(Exe, started[1]);
    }
    close(started[1]);
    char byte = 0;
    const bool saving = read(started[0], &byte, 1) == 1;
    close(started[0]);
    // Reads in the meantime see whole files too; the kill falls on any
    // moment of a save: while the new file is written, renamed, synced.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 2000);
    std::string misread;
    while (saving && misread.empty() && std::chrono::steady_clock::now() < until) {
      misread = Misread();
      ++readsWhileSaving;
    }
    kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    ASSERT_TRUE(saving) << when << ": the saver failed before its first save";
    ASSERT_EQ(misread, "") << when << ", while saving";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << when << ": the saver ended by itself";
    ExpectWholeAndLoadable(when);
    if (HasFailure()) return;
  }
  std::printf("%ld reads while saving\n", readsWhileSaving);
  // The killed saves left temporary files; the next whole save removes them.
  SaveInProcess('a');
  EXPECT_EQ(EntryNames(ConfigFile().parent_path()), std::set<std::string>{PathText(ConfigFile().filename())});
}
#endif

TEST_F(ConfigSaveFaults, TwoProcessesSavingAtOnceLeaveOneOfTheTwoFiles) {
  const std::string tool = BuildExecutable("config_save_loop");
  // Process start-up is slow under Wine; fewer saves still overlap there.
  const std::string count = TargetIsWindows ? "100" : "300";
  TBackgroundProcess first({tool, Exe, "a", count});
  TBackgroundProcess second({tool, Exe, "b", count});
  // Spawned; either may already be done with its saves (Started() asks whether it still runs).
  ASSERT_TRUE(first.Pid() != 0 && second.Pid() != 0) << tool;
  // Reads all the while both are saving; whether they are done is looked up
  // now and then, the reads must come thick and fast.
  int reads = 0;
  std::string misread;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto done = [&] {
    return first.Output().find("done") != std::string::npos && second.Output().find("done") != std::string::npos;
  };
  while (misread.empty() && std::chrono::steady_clock::now() < deadline && (reads % 256 != 0 || !done())) {
    misread = Misread();
    ++reads;
  }
  EXPECT_EQ(misread, "") << "after " << reads << " reads";
  ASSERT_TRUE(first.WaitForLine("done") && second.WaitForLine("done")) << first.Output() << second.Output();
  std::printf("first: %ssecond: %s%d reads\n", first.Output().c_str(), second.Output().c_str(), reads);
  // Neither save got in the way of the other: every one of them went through.
  const std::string all = "saved " + count + ", failed 0";
  EXPECT_NE(first.Output().find(all), std::string::npos) << first.Output();
  EXPECT_NE(second.Output().find(all), std::string::npos) << second.Output();
  ExpectWholeAndLoadable("after both");
  // Neither left a temporary file behind.
  EXPECT_EQ(EntryNames(Temp / "app" / "config"), std::set<std::string>{PathText(ConfigFile().filename())});
}

}  // namespace
}  // namespace qv::testing

// The system's process table names the programs that run, this test among
// them; on Windows it also reads a process's command line and finds its
// windows by their class, as the AutoHotkey owners need.

#include "platform/ProcessTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/Process.h"
#include "common/TempFolder.h"
#include "platform/TargetOS.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace qv {
namespace {

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ProcessTable, NamesTheRunningPrograms) {
  const std::vector<std::string> names = platform::NativeProcessTable().ProgramNames();
  EXPECT_TRUE(Lists(names, TargetIsWindows ? "platform_tests.exe" : "platform_tests"));
  EXPECT_FALSE(Lists(names, "")) << "no empty names";
  EXPECT_FALSE(Lists(names, "no-such-program-here"));
}

#ifndef _WIN32
// With an ancestor named, only it and what descends from it run: a child
// started under a name of its own (a parenthesis and a blank in it, as the
// kernel's stat line shows them), but not the parent that started this test.
TEST(ProcessTable, AnAncestorLimitsTheTableToItsDescendants) {
  const testing::TTempFolder folder;
  const std::filesystem::path program = folder / "qv child (1)";
  std::filesystem::copy_file("/bin/sleep", program);
  testing::TBackgroundProcess child({testing::PathText(program), "30"});
  ASSERT_TRUE(child.Started());
  std::string parent = testing::ReadBytes("/proc/" + std::to_string(getppid()) + "/comm");
  while (!parent.empty() && parent.back() == '\n') parent.pop_back();
  ASSERT_TRUE(Lists(platform::NativeProcessTable().ProgramNames(), parent));

  ASSERT_EQ(std::getenv(platform::ProcessAncestorVariable), nullptr);
  setenv(platform::ProcessAncestorVariable, std::to_string(getpid()).c_str(), 1);
  const std::vector<std::string> names = platform::NativeProcessTable().ProgramNames();
  unsetenv(platform::ProcessAncestorVariable);
  EXPECT_TRUE(Lists(names, "platform_tests"));
  EXPECT_TRUE(Lists(names, "qv child (1)"));
  if (parent != "platform_tests") EXPECT_FALSE(Lists(names, parent)) << parent;
}
#endif

#ifdef _WIN32
std::string Narrowed(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

// Another process's command line, read from it as it was started: exactly the
// text it was given, its executable's path, and its hidden window by class.
TEST(ProcessTable, ReadsAnotherProcesssCommandLineAndFindsItsWindow) {
  const testing::TTempFolder folder;
  const std::filesystem::path program = folder / "AutoHotkey64.exe";
  std::filesystem::copy_file(testing::BuildExecutable("win32_stand_in"), program);
  const std::string script = folder.Text("my script.ahk");
  testing::TBackgroundProcess standIn(
      {testing::PathText(program), "/ErrorStdOut", script},
      {{"QV_STAND_IN_WINDOW_CLASS", "QuorvelTestMain"}, {"QV_STAND_IN_WINDOW_TITLE", script + " - AutoHotkey v2.0"}});
  ASSERT_TRUE(standIn.WaitForLine("ready")) << standIn.Output();
  const auto pid = static_cast<std::uint32_t>(standIn.Pid());

  const std::vector<platform::TProcessEntry> processes = platform::NativeProcessTable().Processes();
  EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const platform::TProcessEntry& entry) {
    return entry.Pid == pid && entry.Name == "AutoHotkey64.exe";
  }));
  const platform::TProcessCommand command = platform::NativeProcessTable().CommandOf(pid);
  EXPECT_EQ(command.Problem, "");
  // As the test's process runner quotes them: only where a blank asks for it.
  EXPECT_EQ(command.CommandLine, testing::PathText(program) + " /ErrorStdOut \"" + script + "\"");
  EXPECT_EQ(
      CompareStringOrdinal(std::filesystem::u8path(command.ExecutablePath).c_str(), -1, program.c_str(), -1, TRUE),
      CSTR_EQUAL)
      << command.ExecutablePath;
  // This process's own, as Windows hands it to it.
  EXPECT_EQ(platform::NativeProcessTable().CommandOf(GetCurrentProcessId()).CommandLine, Narrowed(GetCommandLineW()));
  EXPECT_NE(platform::NativeProcessTable().CommandOf(0xFFFFFFF0u).Problem, "");

  const std::vector<platform::TProcessWindow> windows =
      platform::NativeProcessTable().WindowsOfClass("QuorvelTestMain");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].Pid, pid);
  EXPECT_EQ(windows[0].Title, script + " - AutoHotkey v2.0");
  EXPECT_TRUE(platform::NativeProcessTable().WindowsOfClass("QuorvelNoSuchClass").empty());
}
#endif

}  // namespace
}  // namespace qv

// The system's process table names the programs that run, this test among them.

#include "platform/ProcessTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/TargetOS.h"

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

}  // namespace
}  // namespace qv

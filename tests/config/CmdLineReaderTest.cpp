#include "config/clsCmdLineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/Process.h"
#include "platform/Console.h"
#include "support/SysUtils.h"

namespace qv {
namespace {

using TParam = std::pair<std::string, std::string>;  // name, value

std::vector<TParam> Kept(const TCmdLineReader& Reader) {
  std::vector<TParam> Result;
  for (int i = 0; i < Reader.Count(); ++i) Result.emplace_back(Reader.Args(i), Reader.Values(i));
  return Result;
}

std::vector<TParam> Read(const std::vector<std::string>& Arguments) {
  TCmdLineReader Reader;
  Reader.ReadCommandLine(Arguments);
  return Kept(Reader);
}

TEST(CmdLineSplitTest, SplitsByBlanksAndControlCharactersWithQuotesAndNoEscape) {
  struct TCase {
    std::string Line;
    std::vector<std::string> Expected;
  };
  const TCase Cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a  ", {"prog", "a"}},
      {"prog a\tb\nc\rd\x01"
       "e\x1F"
       "f",
       {"prog", "a", "b", "c", "d", "e", "f"}},
      {"prog \"a b\"  c", {"prog", "a b", "c"}},
      {"\"C:\\Program Files\\Quorvel\\quorvel.exe\" /nwc", {"C:\\Program Files\\Quorvel\\quorvel.exe", "/nwc"}},
      {"prog /x:\"two words\"", {"prog", "/x:two words"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"a\"b\"c d\"", {"prog", "abc d"}},
      // A pair of quotes before an argument is skipped, so alone it is nothing.
      {"prog \"\" x", {"prog", "x"}},
      {"prog \"\"\"\" x \"\"", {"prog", "x"}},
      {"prog \"\"x", {"prog", "x"}},
      {"prog a\"\"b", {"prog", "ab"}},
      {"prog \"\"\"a b\"", {"prog", "a b"}},
      // An open quote runs to the end of the line.
      {"prog \"unterminated rest  of line", {"prog", "unterminated rest  of line"}},
      {"prog a \"", {"prog", "a"}},
      // No escape character: a backslash before a quote is an ordinary character.
      {"prog \"a\\\" b", {"prog", "a\\", "b"}},
      {"prog \\\"x y\\\"", {"prog", "\\x y\\"}},
      // Characters beyond ASCII are never separators.
      {"prog /Ärger:\"größe x\" \xE2\x80\x83", {"prog", "/Ärger:größe x", "\xE2\x80\x83"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    EXPECT_EQ(SplitCommandLine(Case.Line), Case.Expected);
  }
}

TEST(CmdLineSplitTest, KeepsVeryLongArgumentsWhole) {
  const std::string Long(40000, 'x');
  const std::string LongWithBlanks = std::string(20000, 'a') + "  " + std::string(20000, 'b');
  EXPECT_EQ(SplitCommandLine("prog " + Long + " \"" + LongWithBlanks + "\" /z"),
            (std::vector<std::string>{"prog", Long, LongWithBlanks, "/z"}));
}

TEST(CmdLineReaderTest, TurnsEachArgumentIntoANameAndAValue) {
  struct TCase {
    std::string Argument;
    TParam Expected;
  };
  const TCase Cases[] = {
      {"/portable", {"portable", ""}},
      {"-PORTABLE", {"portable", ""}},
      {"/Portable:yes", {"portable", "yes"}},
      {"--portable", {"-portable", ""}},  // only one leading character goes
      {"/-x", {"-x", ""}},
      {"-/x", {"/x", ""}},
      {"/x:a:b", {"x", "a:b"}},  // later colons stay in the value
      {"/:v", {"", "v"}},
      {"/", {"", ""}},
      {"-", {"", ""}},
      {"/x:", {"x", ""}},
      {"C:\\file.txt", {"", "C:\\file.txt"}},  // a colon means nothing in a plain argument
      {"plain:Text", {"", "plain:Text"}},
      {"/Name:MixedCase Value", {"name", "MixedCase Value"}},
      {"/ÄRGER:Ü", {"ärger", "Ü"}},  // full Unicode lower-casing of the name only
      {"-ПРИВЕТ", {"привет", ""}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Argument);
    EXPECT_EQ(Read({"prog", Case.Argument}), std::vector<TParam>{Case.Expected});
  }
}

TEST(CmdLineReaderTest, ParameterReportsWhetherItHasANameAndAValue) {
  TCmdLineReader Reader;
  Reader.ReadCommandLine({"prog", "/a", "/b:v", "plain", "/"});
  ASSERT_EQ(Reader.Count(), 4);
  const std::pair<bool, bool> Expected[] = {{true, false}, {true, true}, {false, true}, {false, false}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Reader.Params(i).HasArg(), Expected[i].first);
    EXPECT_EQ(Reader.Params(i).HasValue(), Expected[i].second);
  }
  EXPECT_THROW(Reader.Params(4), EListError);
  EXPECT_THROW(Reader.Args(-1), EListError);
}

TEST(CmdLineReaderTest, LookupsIgnoreCaseAndUseTheFirstMatch) {
  TCmdLineReader Reader;
  Reader.ReadCommandLine(
      {"prog", "/portable", "-PORTABLE", "/Portable:yes", "--portable", "C:\\file.txt", "/log:a", "/LOG:b", "second"});
  EXPECT_EQ(Reader.Count(), 8);

  EXPECT_TRUE(Reader.HasArg("portable"));
  EXPECT_TRUE(Reader.HasArg("PorTable"));
  EXPECT_EQ(Reader.IndexOfArg("PORTABLE"), 0);
  EXPECT_EQ(Reader.ValueOfArg("portable"), "");
  EXPECT_EQ(Reader.Values(2), "yes");
  EXPECT_EQ(Reader.IndexOfArg("-portable"), 3);
  EXPECT_FALSE(Reader.HasArg("portable:yes"));

  // A switch given twice is kept twice; lookups see the first.
  EXPECT_EQ(Reader.IndexOfArg("log"), 5);
  EXPECT_EQ(Reader.ValueOfArg("Log"), "a");
  EXPECT_EQ(Reader.Values(6), "b");

  // The empty name finds the first plain argument.
  EXPECT_EQ(Reader.IndexOfArg(""), 4);
  EXPECT_EQ(Reader.ValueOfArg(""), "C:\\file.txt");

  EXPECT_EQ(Reader.IndexOfArg("nwc"), -1);
  EXPECT_FALSE(Reader.HasArg("nwc"));
  EXPECT_EQ(Reader.ValueOfArg("nwc"), "");
}

TEST(CmdLineReaderTest, ReadsOnlyOnce) {
  TCmdLineReader Reader;
  EXPECT_FALSE(Reader.DoneReading());
  Reader.ReadCommandLine({"prog", "/a", "/b"});
  EXPECT_TRUE(Reader.DoneReading());
  Reader.ReadCommandLine({"prog", "/c"});
  Reader.ReadCommandLine();
  EXPECT_EQ(Kept(Reader), (std::vector<TParam>{{"a", ""}, {"b", ""}}));

  // A command line with nothing after the program counts as read too.
  TCmdLineReader Empty;
  Empty.ReadCommandLine({"prog"});
  EXPECT_TRUE(Empty.DoneReading());
  Empty.ReadCommandLine({"prog", "/late"});
  EXPECT_EQ(Empty.Count(), 0);
}

TEST(CmdLineReaderTest, CallbackSeesEveryArgumentAndMayDropIt) {
  struct TCall {
    int Index;
    std::string Name;
    std::string Value;
    bool operator==(const TCall&) const = default;
  };
  std::vector<TCall> Calls;
  TCmdLineReader Reader;
  TCmdLineReader* Sender = nullptr;
  Reader.SetOnCmdLineParam([&](TCmdLineReader& sender, int paramIdx, const std::string& paramArg,
                               const std::string& paramValue, bool& AcceptThisParam) {
    Sender = &sender;
    EXPECT_TRUE(AcceptThisParam);
    Calls.push_back({paramIdx, paramArg, paramValue});
    if (paramArg == "secret" || paramValue == "drop.txt") AcceptThisParam = false;
  });
  Reader.ReadCommandLine({"prog", "/Secret:x", "/keep:1", "drop.txt", "-SECRET", "last"});

  EXPECT_EQ(Sender, &Reader);
  EXPECT_EQ(Calls, (std::vector<TCall>{
                       {1, "secret", "x"}, {2, "keep", "1"}, {3, "", "drop.txt"}, {4, "secret", ""}, {5, "", "last"}}));
  EXPECT_EQ(Kept(Reader), (std::vector<TParam>{{"keep", "1"}, {"", "last"}}));
  EXPECT_FALSE(Reader.HasArg("secret"));
  EXPECT_EQ(Reader.IndexOfArg(""), 1);
}

// The process's own command line, as the system hands it over (Windows: one
// text split by the rules above; POSIX: the argument vector). The test starts
// this executable again with chosen arguments and reads what the child kept.
constexpr const char* ChildVariable = "QV_CMDLINE_CHILD";
constexpr const char* ChildMarker = "PARAM|";

TEST(CmdLineProcessTest, ReadsTheArgumentsThisProcessWasStartedWith) {
  std::string IsChild;
  if (platform::ReadEnvironmentVariable(ChildVariable, IsChild) && IsChild == "1") {
    TCmdLineReader Reader;
    Reader.ReadCommandLine();
    for (int i = 0; i < Reader.Count(); ++i) {
      std::printf("%s%s|%s\n", ChildMarker, Reader.Args(i).c_str(), Reader.Values(i).c_str());
    }
    return;
  }

  const std::string Self = testing::BuildExecutable("config_tests");
  const testing::TProcessResult Child =
      testing::RunProcess({Self, "--gtest_filter=CmdLineProcessTest.ReadsTheArgumentsThisProcessWasStartedWith",
                           "/Portable:yes", "-NWC", "C:\\file.txt", "/x:two words", "/ÄRGER:Öl"},
                          testing::TEnvironment{{ChildVariable, "1"}});
  ASSERT_EQ(Child.ExitCode, 0) << Child.Out << Child.Err;

  std::vector<TParam> Params;
  std::istringstream Lines(Child.Out);
  for (std::string Line; std::getline(Lines, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.rfind(ChildMarker, 0) != 0) continue;
    const std::string Rest = Line.substr(std::string(ChildMarker).size());
    const std::size_t Bar = Rest.find('|');
    // gtest's own switch arrives too, as any other switch would.
    if (Rest.rfind("-gtest_filter", 0) == 0) continue;
    Params.emplace_back(Rest.substr(0, Bar), Rest.substr(Bar + 1));
  }
  EXPECT_EQ(Params, (std::vector<TParam>{
                        {"portable", "yes"}, {"nwc", ""}, {"", "C:\\file.txt"}, {"x", "two words"}, {"ärger", "Öl"}}));
}

}  // namespace
}  // namespace qv

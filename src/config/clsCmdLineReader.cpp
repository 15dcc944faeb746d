/*
 * Turns the process's command line into kept parameters: named switches and plain arguments.
 * ReadCommandLine gets the arguments, either already split by the platform or split here from one
 * text by SplitCommandLine. It parses each one after the program with ParseCmdLineParameter,
 * offers it to the optional handler and stores the accepted ones in FList. FDoneReading makes
 * every later read return at once, so the list is filled only once. Lookups then scan FList in
 * order, so of two switches with the same name only the first is found.
 */
#include "config/clsCmdLineReader.h"

#include "platform/Console.h"
#include "platform/Text.h"
#include "support/SysUtils.h"

namespace qv {

int TCmdLineParameterList::AddParameter(const std::string& paramArg, const std::string& paramValue) {
  FItems.push_back(std::make_unique<TCmdLineParameter>(paramArg, paramValue));
  return Count() - 1;
}

const TCmdLineParameter& TCmdLineParameterList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
  return *FItems[static_cast<std::size_t>(index)];
}

TCmdLineParameter ParseCmdLineParameter(const std::string& argument) {
  std::string name;
  std::string value;
  if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) {
    // The search starts at 1, past the switch sign, and only the first colon splits: "/Log:C:\x"
    // gives name "log" and value "C:\x". "-:x" gives an empty name and so looks like a plain
    // argument.
    const std::size_t colon = argument.find(':', 1);
    if (colon == std::string::npos) {
      name = argument.substr(1);
    } else {
      name = argument.substr(1, colon - 1);
      value = argument.substr(colon + 1);
    }
  } else {
    value = argument;
  }
  // Only the name is lower-cased; a value keeps its case.
  return TCmdLineParameter(platform::LowerCase(name), value);
}

void TCmdLineReader::ReadCommandLine() {
  if (FDoneReading) return;
  const platform::TProcessCommandLine line = platform::ProcessCommandLine();
  // The platform's own split is used when it has one; otherwise the single text is split here.
  ReadCommandLine(line.IsSplit ? line.Arguments : SplitCommandLine(line.Text));
}

void TCmdLineReader::ReadCommandLine(const std::vector<std::string>& arguments) {
  if (FDoneReading) return;
  // Starting at 1 skips the program itself; i is also the handler's paramIdx, so dropped arguments
  // still advance it.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const TCmdLineParameter parameter = ParseCmdLineParameter(arguments[i]);
    const std::string& name = parameter.ParamArg();
    const std::string& value = parameter.ParamValue();
    bool accept = true;
    if (FOnCmdLineParam) FOnCmdLineParam(*this, static_cast<int>(i), name, value, accept);
    if (accept) FList.AddParameter(name, value);
  }
  // Set even when the handler drops every argument, so a second call cannot add them after all.
  FDoneReading = true;
}

int TCmdLineReader::IndexOfArg(const std::string& theArg) const {
  for (int i = 0; i < FList.Count(); ++i) {
    if (platform::CompareTextIgnoreCase(FList.Items(i).ParamArg(), theArg) == 0) return i;
  }
  return -1;
}

std::string TCmdLineReader::ValueOfArg(const std::string& theArg) const {
  const int index = IndexOfArg(theArg);
  return index >= 0 ? FList.Items(index).ParamValue() : std::string();
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  // UTF-8 continuation and lead bytes are all above 32, so bytes will do.
  const auto IsSeparator = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  const std::size_t length = commandLine.size();
  std::vector<std::string> arguments;
  std::size_t pos = 0;
  while (true) {
    while (true) {
      while (pos < length && IsSeparator(commandLine[pos])) ++pos;
      // A pair of quotes met between arguments is skipped like a separator, so `"" x` yields only
      // "x".
      if (pos + 1 < length && commandLine[pos] == '"' && commandLine[pos + 1] == '"') {
        pos += 2;
      } else {
        break;
      }
    }
    if (pos >= length) break;
    std::string argument;
    while (pos < length && !IsSeparator(commandLine[pos])) {
      if (commandLine[pos] == '"') {
        // A quoted run is appended without its quotes and may hold separators: a"b c"d becomes "ab
        // cd". A quote with no partner takes the rest of the line.
        const std::size_t close = commandLine.find('"', pos + 1);
        const std::size_t end = close == std::string_view::npos ? length : close;
        argument.append(commandLine.substr(pos + 1, end - pos - 1));
        pos = close == std::string_view::npos ? length : close + 1;
      } else {
        argument += commandLine[pos++];
      }
    }
    // Only a lone quote at the very end comes out empty; it names nothing.
    if (!argument.empty()) arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace qv

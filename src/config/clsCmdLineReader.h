#pragma once
// The program's command-line syntax: switches start with '-' or '/' and may
// carry a value after the first ':'; anything else is a plain argument.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One switch (lower-cased name, optional value) or one plain argument (empty
// name, the whole text as value).
class TCmdLineParameter {
 public:
  TCmdLineParameter(std::string aParamArg, std::string aParamValue)
      : FParamArg(std::move(aParamArg)), FParamValue(std::move(aParamValue)) {}

  const std::string& ParamArg() const { return FParamArg; }
  const std::string& ParamValue() const { return FParamValue; }
  bool HasArg() const { return !FParamArg.empty(); }
  bool HasValue() const { return !FParamValue.empty(); }

 private:
  std::string FParamArg;
  std::string FParamValue;
};

// Owns its parameters, in the order they were added.
class TCmdLineParameterList {
 public:
  void Clear() { FItems.clear(); }
  // Returns the 0-based position of the new parameter.
  int AddParameter(const std::string& paramArg, const std::string& paramValue);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws EListError outside 0 .. Count - 1.
  const TCmdLineParameter& Items(int index) const;

 private:
  std::vector<std::unique_ptr<TCmdLineParameter>> FItems;
};

class TCmdLineReader;

// Called once per argument before it is kept; paramIdx counts every argument
// from 1, dropped ones included. Clearing AcceptThisParam drops the parameter.
using TCmdLineParamEvent = std::function<void(TCmdLineReader& sender, int paramIdx, const std::string& paramArg,
                                              const std::string& paramValue, bool& AcceptThisParam)>;

class TCmdLineReader {
 public:
  TCmdLineReader() = default;
  TCmdLineReader(const TCmdLineReader&) = delete;
  TCmdLineReader& operator=(const TCmdLineReader&) = delete;

  // Reads the process's own command line, once; later calls do nothing.
  void ReadCommandLine();
  // The same from given arguments, the program first (it is never kept). For
  // a command line held as one text: ReadCommandLine(SplitCommandLine(text)).
  void ReadCommandLine(const std::vector<std::string>& arguments);

  // 0-based position of the first kept parameter whose name equals theArg
  // ignoring case; -1 when there is none.
  int IndexOfArg(const std::string& theArg) const;
  bool HasArg(const std::string& theArg) const { return IndexOfArg(theArg) >= 0; }
  // The value of the parameter IndexOfArg finds; empty when there is none.
  std::string ValueOfArg(const std::string& theArg) const;

  int Count() const { return FList.Count(); }
  bool DoneReading() const { return FDoneReading; }
  const TCmdLineParamEvent& OnCmdLineParam() const { return FOnCmdLineParam; }
  void SetOnCmdLineParam(TCmdLineParamEvent handler) { FOnCmdLineParam = std::move(handler); }
  const TCmdLineParameter& Params(int index) const { return FList.Items(index); }
  const std::string& Args(int index) const { return Params(index).ParamArg(); }
  const std::string& Values(int index) const { return Params(index).ParamValue(); }

 private:
  TCmdLineParameterList FList;
  bool FDoneReading = false;
  TCmdLineParamEvent FOnCmdLineParam;
};

// One argument as the reader keeps it: a switch ("-" or "/", a name up to the
// first ":", lower-cased, and the value after it) or a plain argument (empty
// name, the whole text as value).
TCmdLineParameter ParseCmdLineParameter(const std::string& argument);

// Splits a command line held as one text (as Windows keeps it) into its
// arguments, the program first. Characters of code 32 and below separate;
// double quotes group and are dropped, with no escape character; a pair of
// quotes standing alone gives no argument; an open quote runs to the end.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace qv

#pragma once
// The programs running now, as the process table names them. Read only: a
// process that cannot be looked at is simply left out.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

// A running process: its id and its executable's file name ("explorer.exe").
struct TProcessEntry {
  std::uint32_t Pid = 0;
  std::string Name;
};

// What a process was started with. Problem says why they could not be read
// (and is empty when they were); the path may be known where the command line
// is not.
struct TProcessCommand {
  std::string ExecutablePath;
  std::string CommandLine;
  std::string Problem;
};

// A top-level window (shown or hidden) of a process, with its title.
struct TProcessWindow {
  std::uint32_t Pid = 0;
  std::string Title;
};

class IProcessTable {
 public:
  virtual ~IProcessTable() = default;

  // The names of the running programs, in no order, duplicates allowed. POSIX:
  // each process's command name and the file name of its first argument (the
  // command name is cut to 15 bytes); Windows: the executable's file name
  // ("explorer.exe").
  virtual std::vector<std::string> ProgramNames() = 0;

  // The following are answered on Windows, for the programs whose files name
  // their hotkeys there (AutoHotkey); other systems give nothing.

  // Every process with its id and executable's file name.
  virtual std::vector<TProcessEntry> Processes() { return {}; }
  // The executable and the command line of one process, read from it without
  // changing it.
  virtual TProcessCommand CommandOf(std::uint32_t /*pid*/) { return {{}, {}, "not known on this system"}; }
  // The top-level windows whose window class is exactly this name.
  virtual std::vector<TProcessWindow> WindowsOfClass(const std::string& /*windowClass*/) { return {}; }
};

// For tests on a shared machine: where this variable holds a process id, the
// POSIX process table lists only that process and those descended from it, so
// that programs running elsewhere on the machine count as not running.
inline constexpr const char* ProcessAncestorVariable = "QUORVEL_PROCESS_ANCESTOR";

IProcessTable& ProcessTable();
IProcessTable* SetProcessTable(IProcessTable* replacement);
IProcessTable& NativeProcessTable();

}  // namespace qv::platform

#pragma once
// The programs running now, as the process table names them. Read only: a
// process that cannot be looked at is simply left out.

#include <string>
#include <vector>

namespace qv::platform {

class IProcessTable {
 public:
  virtual ~IProcessTable() = default;

  // The names of the running programs, in no order, duplicates allowed. POSIX:
  // each process's command name and the file name of its first argument (the
  // command name is cut to 15 bytes); Windows: the executable's file name
  // ("explorer.exe").
  virtual std::vector<std::string> ProgramNames() = 0;
};

IProcessTable& ProcessTable();
IProcessTable* SetProcessTable(IProcessTable* replacement);
IProcessTable& NativeProcessTable();

}  // namespace qv::platform

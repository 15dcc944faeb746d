#pragma once
// Pieces of the Windows system layer that tests check on their own.

#include <string>

namespace qv::platform::win32 {

// How to start the system's "open with" choice for HTML files: both programs by
// full path inside the system folder, so a file planted in the current folder
// or on the search path cannot stand in for them.
struct TOpenWithCommand {
  std::string Application;  // full path of rundll32.exe
  std::string CommandLine;  // the complete command line, program name first
};

// systemDir as GetSystemDirectoryW reports it (with or without a trailing backslash).
TOpenWithCommand HtmlOpenWithCommand(const std::string& systemDir);

}  // namespace qv::platform::win32

#pragma once
// Where the X server of a display writes its log, found the way a user would:
// the process that listens on the display's socket, then the file behind its
// standard error or the log file it holds open, else the usual places of
// Xorg's log. Only what this user may read is looked at.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform::x11 {

// The number of a local display ("" or "unix" as host): 0 for ":0", ":0.1" and
// "unix:0"; nullopt for a display on another machine or a name that is none.
std::optional<int> LocalDisplayNumber(std::string_view display);

// The inodes of the sockets bound to the display's name, from the text of
// /proc/net/unix ("/tmp/.X11-unix/X0", or the same name in the abstract
// namespace, shown with a leading "@").
std::set<unsigned long> DisplaySocketInodes(std::string_view procNetUnix, int displayNumber);

struct TServerLog {
  // The file to read, opened by this path.
  std::string Path;
  // The same for the user: the file's own name, or whose standard error it is.
  std::string Description;
};

// The server's log for the display; nullopt with `failure` set to one line
// when none can be found or read.
std::optional<TServerLog> FindServerLog(std::string_view display, std::string& failure);

// A log opened at its end: what is written to it afterwards.
class TLogTail {
 public:
  explicit TLogTail(const std::string& path);
  ~TLogTail();
  TLogTail(const TLogTail&) = delete;
  TLogTail& operator=(const TLogTail&) = delete;

  bool IsOpen() const { return FFile >= 0; }
  // Everything written since the log was opened, up to a few megabytes.
  const std::string& Read();

 private:
  int FFile = -1;
  std::string FText;
};

}  // namespace qv::platform::x11

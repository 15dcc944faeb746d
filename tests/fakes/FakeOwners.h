#pragma once
// Stand-ins for what the owner index reads: the process table, the shell's
// shortcut files, and a source that declares what the test says.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/OwnerIndex.h"
#include "platform/DesktopShortcuts.h"
#include "platform/LocalSocket.h"
#include "platform/ProcessTable.h"
#include "platform/ShellLinks.h"

namespace qv::fakes {

// A process table that lists the given programs, installed while it lives.
// Its processes with ids, their command lines and their windows are what the
// test puts in Entries, Commands and Windows.
class TFakeProcessTable : public platform::IProcessTable {
 public:
  explicit TFakeProcessTable(std::vector<std::string> names) : Names(std::move(names)) {
    FPrevious = platform::SetProcessTable(this);
  }
  ~TFakeProcessTable() override { platform::SetProcessTable(FPrevious); }
  std::vector<std::string> ProgramNames() override {
    ++Calls;
    return Names;
  }
  std::vector<platform::TProcessEntry> Processes() override { return Entries; }
  platform::TProcessCommand CommandOf(std::uint32_t pid) override {
    const auto found = Commands.find(pid);
    return found != Commands.end() ? found->second : platform::TProcessCommand{{}, {}, "no such process"};
  }
  std::vector<platform::TProcessWindow> WindowsOfClass(const std::string& windowClass) override {
    return windowClass == "AutoHotkey" ? Windows : std::vector<platform::TProcessWindow>();
  }

  std::vector<std::string> Names;
  int Calls = 0;
  std::vector<platform::TProcessEntry> Entries;
  std::map<std::uint32_t, platform::TProcessCommand> Commands;
  std::vector<platform::TProcessWindow> Windows;  // of AutoHotkey's main window class

 private:
  platform::IProcessTable* FPrevious;
};

// Shortcut files by folder, installed while it lives; records the folders
// asked, "+" before those asked with their subfolders.
class TFakeShellLinks : public platform::IShellLinks {
 public:
  TFakeShellLinks() { FPrevious = platform::SetShellLinks(this); }
  ~TFakeShellLinks() override { platform::SetShellLinks(FPrevious); }
  std::vector<platform::TShellLinkHotkey> HotkeysUnder(const std::string& folder, bool subfolders,
                                                       std::vector<std::string>& unreadable) override {
    Asked.push_back((subfolders ? "+" : "") + folder);
    for (const std::string& file : Unreadable[folder]) unreadable.push_back(file);
    return Links[folder];
  }

  std::map<std::string, std::vector<platform::TShellLinkHotkey>> Links;
  std::map<std::string, std::vector<std::string>> Unreadable;
  std::vector<std::string> Asked;

 private:
  platform::IShellLinks* FPrevious;
};

// The desktop's shortcut registry as the test sets it, installed while it lives.
// The settings hold the keybindings of every desktop at once, as one settings
// store does: each request gets those of its schemas and its custom
// keybindings (the schema, ":" and a path), in the order they were set, and
// the problems set for its first schema; it is found where one of its schemas
// is installed, or holds a keybinding.
class TFakeDesktopShortcuts : public platform::IDesktopShortcuts {
 public:
  TFakeDesktopShortcuts() { FPrevious = platform::SetDesktopShortcuts(this); }
  ~TFakeDesktopShortcuts() override { platform::SetDesktopShortcuts(FPrevious); }
  platform::TKdeShortcutReading KdeShortcuts() override { return Kde; }
  platform::TSettingsKeybindingReading SettingsKeybindings(const platform::TKeybindingSchemas& schemas) override {
    Asked.push_back(schemas);
    platform::TSettingsKeybindingReading reading;
    const auto asked = [&](const std::string& schema) {
      return std::find(schemas.Schemas.begin(), schemas.Schemas.end(), schema) != schemas.Schemas.end() ||
             (!schemas.Custom.Schema.empty() && schema == schemas.Custom.Schema);
    };
    for (const std::string& schema : Installed) reading.Found = reading.Found || asked(schema);
    for (const platform::TSettingsKeybinding& binding : Settings) {
      if (!asked(binding.Schema.substr(0, binding.Schema.find(':')))) continue;
      reading.Found = true;
      reading.Keybindings.push_back(binding);
    }
    if (!schemas.Schemas.empty()) reading.Problems = Problems[schemas.Schemas.front()];
    return reading;
  }

  platform::TGnomeGlobalShortcutReading GnomeGlobalShortcuts() override { return GnomeGlobal; }

  platform::TKdeShortcutReading Kde;
  platform::TGnomeGlobalShortcutReading GnomeGlobal;
  std::vector<platform::TSettingsKeybinding> Settings;
  std::vector<std::string> Installed;  // schemas installed without keybindings set
  std::map<std::string, std::vector<std::string>> Problems;
  std::vector<platform::TKeybindingSchemas> Asked;

 private:
  platform::IDesktopShortcuts* FPrevious;
};

// A connection that hands out the given bytes and keeps what is sent.
class TScriptedConnection : public platform::ILocalConnection {
 public:
  TScriptedConnection(std::string answer, std::vector<std::string> peer, std::string& sent, std::size_t& largestAsked)
      : FAnswer(std::move(answer)), FPeer(std::move(peer)), FSent(sent), FLargestAsked(largestAsked) {}
  bool Send(std::string_view bytes) override {
    FSent += bytes;
    return true;
  }
  bool Receive(std::size_t count, std::string& bytes) override {
    FLargestAsked = std::max(FLargestAsked, count);
    const std::size_t given = std::min(count, FAnswer.size() - FAt);
    bytes.append(FAnswer, FAt, given);
    FAt += given;
    return given == count;
  }
  // The rest of the answer, then the end of the connection.
  bool ReceiveUntilClosed(std::size_t limit, std::string& bytes) override {
    FLargestAsked = std::max(FLargestAsked, limit);
    const std::size_t given = std::min(limit + 1, FAnswer.size() - FAt);
    bytes.append(FAnswer, FAt, given);
    FAt += given;
    return given <= limit;
  }
  std::vector<std::string> PeerArguments() override { return FPeer; }

 private:
  std::string FAnswer;
  std::vector<std::string> FPeer;
  std::size_t FAt = 0;
  std::string& FSent;
  std::size_t& FLargestAsked;
};

// Local sockets that all answer every connection with the same bytes,
// installed while it lives; records the paths connected to.
class TFakeLocalSockets : public platform::ILocalSockets {
 public:
  TFakeLocalSockets() { FPrevious = platform::SetLocalSockets(this); }
  ~TFakeLocalSockets() override { platform::SetLocalSockets(FPrevious); }
  std::unique_ptr<platform::ILocalConnection> Connect(const std::string& path, std::chrono::milliseconds,
                                                      std::string& error) override {
    Paths.push_back(path);
    if (Refused) {
      error = "Connection refused";
      return nullptr;
    }
    return std::make_unique<TScriptedConnection>(Answer, PeerArguments, Sent, LargestAsked);
  }

  std::string Answer;
  std::vector<std::string> PeerArguments;  // of the process that answers
  bool Refused = false;
  std::vector<std::string> Paths;
  std::string Sent;              // everything sent over every connection
  std::size_t LargestAsked = 0;  // the most bytes asked of one Receive

 private:
  platform::ILocalSockets* FPrevious;
};

// A source that declares exactly what it was given.
class TFixedOwnerSource : public IOwnerSource {
 public:
  explicit TFixedOwnerSource(TOwnerReading reading, bool registry = false, std::string name = "fixed")
      : FReading(std::move(reading)), FRegistry(registry), FName(std::move(name)) {}
  std::string Name() const override { return FName; }
  TOwnerReading Read() override {
    ++Reads;
    return FReading;
  }
  bool IsDesktopRegistry() const override { return FRegistry; }
  int Reads = 0;

 private:
  TOwnerReading FReading;
  bool FRegistry;
  std::string FName;
};

// A binding written in /home/u/.<holder>rc on line 3.
inline TOwnerBinding DeclaredBinding(TModChord chord, int key, const std::string& program, const std::string& holder) {
  TOwnerBinding b;
  b.Chord = chord;
  b.KeyCode = key;
  b.Source = holder;
  b.Program = program;
  b.Holder = holder;
  b.File = "/home/u/." + holder + "rc";
  b.Line = 3;
  return b;
}

}  // namespace qv::fakes

#pragma once
// Stand-ins for what the owner index reads: the process table, the shell's
// shortcut files, and a source that declares what the test says.

#include <map>
#include <string>
#include <vector>

#include "model/OwnerIndex.h"
#include "platform/DesktopShortcuts.h"
#include "platform/ProcessTable.h"
#include "platform/ShellLinks.h"

namespace qv::fakes {

// A process table that lists the given programs, installed while it lives.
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

  std::vector<std::string> Names;
  int Calls = 0;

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
class TFakeDesktopShortcuts : public platform::IDesktopShortcuts {
 public:
  TFakeDesktopShortcuts() { FPrevious = platform::SetDesktopShortcuts(this); }
  ~TFakeDesktopShortcuts() override { platform::SetDesktopShortcuts(FPrevious); }
  platform::TKdeShortcutReading KdeShortcuts() override { return Kde; }
  platform::TGnomeKeybindingReading GnomeKeybindings() override { return Gnome; }

  platform::TKdeShortcutReading Kde;
  platform::TGnomeKeybindingReading Gnome;

 private:
  platform::IDesktopShortcuts* FPrevious;
};

// A source that declares exactly what it was given.
class TFixedOwnerSource : public IOwnerSource {
 public:
  explicit TFixedOwnerSource(TOwnerReading reading) : FReading(std::move(reading)) {}
  std::string Name() const override { return "fixed"; }
  TOwnerReading Read() override {
    ++Reads;
    return FReading;
  }
  int Reads = 0;

 private:
  TOwnerReading FReading;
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

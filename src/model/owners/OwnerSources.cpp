#include "model/owners/OwnerSources.h"

#include <algorithm>

#include "model/HotkeyText.h"
#include "model/owners/OwnerParsing.h"
#include "platform/FileSystem.h"
#include "platform/ShellLinks.h"
#include "platform/TargetOS.h"
#include "platform/Text.h"
#include "support/gfSystem.h"

namespace qv {

namespace {

constexpr const char* ShellHolder = "explorer.exe";

class TConfigFileSource final : public IOwnerSource {
 public:
  TConfigFileSource(std::string name, std::vector<std::string> candidates, TOwnerParser parser, TKeyCodeMap keyCodes)
      : FName(std::move(name)), FCandidates(std::move(candidates)), FParser(parser), FKeyCodes(std::move(keyCodes)) {}

  std::string Name() const override { return FName; }

  TOwnerReading Read() override {
    for (const std::string& file : FCandidates) {
      // A folder in the file's place is reported: the program cannot read it either.
      if (file.empty() || (!platform::FileSystem().FileExists(file) && !platform::FileSystem().IsDirectory(file))) {
        continue;
      }
      std::string text;
      TOwnerReading reading;
      if (const std::uint32_t error = platform::FileSystem().ReadFile(file, text); error != 0) {
        reading.Notes.push_back(file + ": not read: " + platform::ReadFileErrorText(error));
      } else if (text.find('\0') != std::string::npos) {
        reading.Notes.push_back(file + ": not read: it holds no text");
      } else {
        reading = FParser(text, file, FKeyCodes);
      }
      reading.Found = true;
      return reading;
    }
    return {};
  }

 private:
  std::string FName;
  std::vector<std::string> FCandidates;
  TOwnerParser FParser;
  TKeyCodeMap FKeyCodes;
};

// The file name without folder and extension: what a shortcut is called.
std::string ShortcutName(const std::string& file) {
  const std::size_t slash = file.find_last_of("\\/");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

class TShellLinkSource final : public IOwnerSource {
 public:
  explicit TShellLinkSource(std::vector<TShortcutFolder> folders) : FFolders(std::move(folders)) {}

  std::string Name() const override { return "shortcut file"; }

  TOwnerReading Read() override {
    TOwnerReading reading;
    reading.Found = true;
    std::vector<std::string> seen;
    for (const TShortcutFolder& entry : FFolders) {
      // Named, not bound: clang before 16 cannot capture a structured binding in a lambda.
      const std::string& folder = entry.Path;
      const bool repeated = std::any_of(seen.begin(), seen.end(), [&](const std::string& other) {
        return platform::CompareTextIgnoreCase(other, folder) == 0;
      });
      if (folder.empty() || repeated) continue;
      seen.push_back(folder);
      std::vector<std::string> unreadable;
      for (const platform::TShellLinkHotkey& link :
           platform::ShellLinks().HotkeysUnder(folder, entry.Subfolders, unreadable)) {
        Add(link, reading);
      }
      for (const std::string& file : unreadable) reading.Notes.push_back(file + ": the shell cannot read it; skipped");
    }
    return reading;
  }

 private:
  static void Add(const platform::TShellLinkHotkey& link, TOwnerReading& reading) {
    owners::TDeclaredKeys keys;
    keys.VirtualKey = link.Hotkey & 0xFF;
    const int flags = link.Hotkey >> 8;
    if (flags & 0x1) keys.Modifiers.Include(mkShift);
    if (flags & 0x2) keys.Modifiers.Include(mkCtrl);
    if (flags & 0x4) keys.Modifiers.Include(mkAlt);
    owners::TReadingBuilder builder("shortcut file", link.File);
    const std::string program = link.Target.empty() ? ShortcutName(link.File) : link.Target;
    builder.Add(keys, CombinationText(ModKeysToModChord(keys.Modifiers), keys.VirtualKey), program, ShellHolder, 0);
    TOwnerReading added = builder.Take();
    std::move(added.Bindings.begin(), added.Bindings.end(), std::back_inserter(reading.Bindings));
    std::move(added.Notes.begin(), added.Notes.end(), std::back_inserter(reading.Notes));
  }

  std::vector<TShortcutFolder> FFolders;
};

struct TShellShortcut {
  TModChord Chord;
  int KeyCode;
  const char* What;
};

// Documented by Microsoft for Windows 10 and 11 ("Keyboard shortcuts in
// Windows"); only combinations of the keys the probe tests.
constexpr TShellShortcut ShellShortcuts[] = {
    {mcWin, 'A', "Open the action center or quick settings"},
    {mcWin, 'B', "Set focus to the notification area"},
    {mcWin, 'D', "Show and hide the desktop"},
    {mcWin, 'E', "Open File Explorer"},
    {mcWin, 'G', "Open Game Bar"},
    {mcWin, 'H', "Start voice typing"},
    {mcWin, 'I', "Open Settings"},
    {mcWin, 'K', "Open Cast"},
    {mcWin, 'L', "Lock the computer"},
    {mcWin, 'M', "Minimize all windows"},
    {mcShiftWin, 'M', "Restore minimized windows"},
    {mcWin, 'P', "Choose a presentation display mode"},
    {mcWin, 'R', "Open the Run dialog box"},
    {mcWin, 'S', "Open search"},
    {mcShiftWin, 'S', "Take a screenshot of part of the screen"},
    {mcWin, 'T', "Cycle through the apps on the taskbar"},
    {mcWin, 'U', "Open the accessibility settings"},
    {mcWin, 'V', "Open the clipboard history"},
    {mcWin, 'X', "Open the Quick Link menu"},
    {mcCtrlWin, 'D', "Add a virtual desktop"},
    {mcWin, '1', "Start the app pinned first on the taskbar"},
    {mcWin, '2', "Start the app pinned second on the taskbar"},
    {mcWin, '3', "Start the app pinned third on the taskbar"},
    {mcWin, '4', "Start the app pinned fourth on the taskbar"},
    {mcWin, '5', "Start the app pinned fifth on the taskbar"},
    {mcWin, '6', "Start the app pinned sixth on the taskbar"},
    {mcWin, '7', "Start the app pinned seventh on the taskbar"},
    {mcWin, '8', "Start the app pinned eighth on the taskbar"},
    {mcWin, '9', "Start the app pinned ninth on the taskbar"},
    {mcWin, 0x09, "Open Task view"},
    {mcWin, 0x13, "Show the system information"},
    {mcWin, 0x20, "Switch the input language and keyboard layout"},
    {mcWin, 0x24, "Minimize all but the active window"},
    {mcWin, 0x25, "Snap the window to the left"},
    {mcWin, 0x26, "Maximize the window"},
    {mcWin, 0x27, "Snap the window to the right"},
    {mcWin, 0x28, "Minimize or restore the window"},
    {mcShiftWin, 0x25, "Move the window to the monitor on the left"},
    {mcShiftWin, 0x27, "Move the window to the monitor on the right"},
    {mcCtrlWin, 0x25, "Switch to the virtual desktop on the left"},
    {mcCtrlWin, 0x27, "Switch to the virtual desktop on the right"},
    {mcCtrlWin, 0x73, "Close the current virtual desktop"},
    {mcWin, 0x2C, "Take a screenshot and save it to a file"},
    {mcWin, 0xBC, "Peek at the desktop"},
    {mcWin, 0xBE, "Open the emoji panel"},
    {mcWin, 0xBB, "Zoom in with Magnifier"},
    {mcWin, 0xBD, "Zoom out with Magnifier"},
    {mcWin, 0x1B, "Exit Magnifier"},
    {mcCtrlWin, 0x0D, "Turn Narrator on or off"},
};

class TShellShortcutSource final : public IOwnerSource {
 public:
  std::string Name() const override { return "Windows shell"; }

  TOwnerReading Read() override {
    TOwnerReading reading;
    reading.Found = true;
    for (const TShellShortcut& shortcut : ShellShortcuts) {
      TOwnerBinding binding;
      binding.Chord = shortcut.Chord;
      binding.KeyCode = shortcut.KeyCode;
      binding.Source = "Windows shell";
      binding.Program = shortcut.What;
      binding.Holder = ShellHolder;
      reading.Bindings.push_back(std::move(binding));
    }
    return reading;
  }
};

}  // namespace

std::unique_ptr<IOwnerSource> CreateConfigFileSource(std::string name, std::vector<std::string> candidates,
                                                     TOwnerParser parser, TKeyCodeMap keyCodes) {
  return std::make_unique<TConfigFileSource>(std::move(name), std::move(candidates), parser, std::move(keyCodes));
}

TOwnerSources XConfigSources(const std::string& home, const std::string& configHome, const TKeyCodeMap& keyCodes) {
  auto in = [](const std::string& folder, const char* name) { return folder.empty() ? folder : folder + name; };
  TOwnerSources sources;
  sources.push_back(CreateConfigFileSource("xbindkeys", {in(home, ".xbindkeysrc")}, ParseXbindkeysConfig, keyCodes));
  sources.push_back(CreateConfigFileSource("sxhkd", {in(configHome, "sxhkd/sxhkdrc")}, ParseSxhkdConfig, keyCodes));
  sources.push_back(
      CreateConfigFileSource("i3", {in(configHome, "i3/config"), in(home, ".i3/config")}, ParseI3Config, keyCodes));
  sources.push_back(
      CreateConfigFileSource("Openbox", {in(configHome, "openbox/rc.xml")}, ParseOpenboxConfig, keyCodes));
  sources.push_back(
      CreateConfigFileSource("Xfce", {in(configHome, "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml")},
                             ParseXfceShortcuts, keyCodes));
  sources.push_back(CreateConfigFileSource("KDE", {in(configHome, "kglobalshortcutsrc")}, ParseKdeShortcuts, keyCodes));
  return sources;
}

std::unique_ptr<IOwnerSource> CreateShellLinkSource(std::vector<TShortcutFolder> folders) {
  return std::make_unique<TShellLinkSource>(std::move(folders));
}

std::unique_ptr<IOwnerSource> CreateShellShortcutSource() { return std::make_unique<TShellShortcutSource>(); }

TOwnerSources NativeOwnerSources() {
  if (TargetIsWindows) {
    TOwnerSources sources;
    // The shell takes the hotkeys of the shortcuts on the desktop itself and
    // anywhere in the Start menu.
    sources.push_back(CreateShellLinkSource({{GetSystemFolder(TSystemFolder::DesktopDirectory), false},
                                             {GetSystemFolder(TSystemFolder::CommonDesktopDirectory), false},
                                             {GetSystemFolder(TSystemFolder::StartMenu), true},
                                             {GetSystemFolder(TSystemFolder::CommonStartMenu), true}}));
    sources.push_back(CreateShellShortcutSource());
    return sources;
  }
  TOwnerSources sources =
      XConfigSources(GetSystemFolder(TSystemFolder::User), GetSystemFolder(TSystemFolder::AppData), NativeKeyCodes());
  for (std::unique_ptr<IOwnerSource>& source : DesktopRegistrySources()) sources.push_back(std::move(source));
  return sources;
}

}  // namespace qv

#include "model/owners/OwnerSources.h"

#include <algorithm>
#include <cctype>

#include "model/HotkeyText.h"
#include "model/owners/OwnerParsing.h"
#include "platform/FileSystem.h"
#include "platform/ShellLinks.h"
#include "platform/System.h"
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
    {mcWin, '0', "Start the app pinned tenth on the taskbar"},
    {mcAltWin, 'B', "Turn HDR on or off"},
    {mcWin, 'C', "Open Copilot"},
    {mcCtrlWin, 'C', "Turn color filters on or off"},
    {mcAltWin, 'D', "Show or hide the date and time on the desktop"},
    {mcWin, 'F', "Open Feedback Hub"},
    {mcCtrlWin, 'F', "Search for computers on a network"},
    {mcAltWin, 'G', "Record the last moments of the game"},
    {mcAltWin, 'K', "Mute or unmute the microphone in a call"},
    {mcWin, 'N', "Open the notification center and calendar"},
    {mcCtrlWin, 'N', "Open Narrator settings"},
    {mcWin, 'O', "Lock the device orientation"},
    {mcCtrlWin, 'O', "Turn on the on-screen keyboard"},
    {mcWin, 'Q', "Open search"},
    {mcCtrlWin, 'Q', "Open Quick Assist"},
    {mcAltWin, 'R', "Start or stop recording the game"},
    {mcCtrlWin, 'S', "Turn on speech recognition"},
    {mcShiftWin, 'V', "Set focus to a notification"},
    {mcWin, 'W', "Open Widgets"},
    {mcWin, 'Y', "Switch between Windows Mixed Reality and the desktop"},
    {mcWin, 'Z', "Open the snap layouts"},
    {mcCtrlShiftWin, 'B', "Wake the PC from a blank or black screen"},
    {mcCtrlWin, 0x20, "Change to the input selected before"},
    {mcShiftWin, 0x26, "Stretch the window to the top and bottom of the screen"},
    {mcShiftWin, 0x28, "Restore or minimize the window vertically"},
    {mcAltWin, 0x26, "Snap the window to the top half of the screen"},
    {mcAltWin, 0x28, "Snap the window to the bottom half of the screen"},
    {mcAltWin, 0x2C, "Take a screenshot of the game window"},
    {mcWin, 0xBA, "Open the emoji panel"},
    {mcWin, 0xBF, "Start IME reconversion"},
};

// What Win+digit with further modifiers does with the app pinned at that
// place on the taskbar (Win+digit alone is in the table above).
struct TShellDigitShortcut {
  TModChord Chord;
  const char* Before;
  const char* After;
};
constexpr TShellDigitShortcut ShellDigitShortcuts[] = {
    {mcShiftWin, "Start a new instance of the app pinned ", " on the taskbar"},
    {mcCtrlWin, "Switch to the last active window of the app pinned ", " on the taskbar"},
    {mcAltWin, "Open the Jump List of the app pinned ", " on the taskbar"},
    {mcCtrlShiftWin, "Start a new instance of the app pinned ", " on the taskbar as an administrator"},
};
constexpr const char* Places[] = {"tenth", "first", "second",  "third",  "fourth",
                                  "fifth", "sixth", "seventh", "eighth", "ninth"};

// Explorer leaves out the Win+key shortcuts of the keys that this text value
// names, each by a character whose code is the key's virtual-key code
// (letters in either case); Print Screen opens screen snipping where this
// number is 1.
constexpr const char* ExplorerAdvancedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr const char* KeyboardKey = "Control Panel\\Keyboard";

// The characters of a text as code points up to 0xFF (UTF-8 of one or two
// bytes); longer ones name no key and are left out.
std::u32string Latin1Characters(const std::string& text) {
  std::u32string characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      characters += static_cast<char32_t>(std::toupper(lead));
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
      characters += static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    }
  }
  return characters;
}

class TShellShortcutSource final : public IOwnerSource {
 public:
  std::string Name() const override { return "Windows shell"; }

  TOwnerReading Read() override {
    TOwnerReading reading;
    reading.Found = true;
    const std::u32string disabled = Latin1Characters(
        platform::System().ReadRegistryString(platform::rkCurrentUser, ExplorerAdvancedKey, "DisabledHotkeys"));
    const auto add = [&](TModChord chord, int keyCode, std::string what, std::string place) {
      if (ModChordToModKeys(chord).Contains(mkWin) && disabled.find(static_cast<char32_t>(keyCode)) != disabled.npos)
        return;
      TOwnerBinding binding;
      binding.Chord = chord;
      binding.KeyCode = keyCode;
      binding.Source = "Windows shell";
      binding.Program = std::move(what);
      binding.Holder = ShellHolder;
      binding.File = std::move(place);
      reading.Bindings.push_back(std::move(binding));
    };
    for (const TShellShortcut& shortcut : ShellShortcuts) add(shortcut.Chord, shortcut.KeyCode, shortcut.What, {});
    for (const TShellDigitShortcut& shortcut : ShellDigitShortcuts) {
      for (int digit = 1; digit <= 10; ++digit) {
        add(shortcut.Chord, '0' + digit % 10, std::string(shortcut.Before) + Places[digit % 10] + shortcut.After, {});
      }
    }
    if (platform::System().ReadRegistryNumber(platform::rkCurrentUser, KeyboardKey,
                                              "PrintScreenKeyForSnippingEnabled") == 1u) {
      add(mcNone, 0x2C, "Open screen snipping",
          std::string("HKEY_CURRENT_USER\\") + KeyboardKey + " PrintScreenKeyForSnippingEnabled");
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
    sources.push_back(CreateAutoHotkeySource());
    sources.push_back(CreatePowerToysSource(GetSystemFolder(TSystemFolder::LocalAppData) + "Microsoft\\PowerToys\\"));
    return sources;
  }
  TOwnerSources sources =
      XConfigSources(GetSystemFolder(TSystemFolder::User), GetSystemFolder(TSystemFolder::AppData), NativeKeyCodes());
  for (std::unique_ptr<IOwnerSource>& source : DesktopRegistrySources()) sources.push_back(std::move(source));
  return sources;
}

}  // namespace qv

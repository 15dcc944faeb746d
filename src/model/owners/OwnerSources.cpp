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
